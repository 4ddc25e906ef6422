#pragma once

#include <QObject>

class ICommandHost;

// The network commands of the tree's network menu and the ribbon's "Сервис" category: the
// connection test ("Проверить связь") and the device scan ("Поиск приборов...") of the network
// selected in the tree. Both read only from the devices; what they change in the database
// (devices added, the network's settings) happens after the user asked for it. The main
// window creates one; the commands are bound on construction.
class CNetworkCommands : public QObject
{
    Q_OBJECT
public:
    explicit CNetworkCommands(ICommandHost& host);

    void OnCheckLink();
    void OnScan();

signals:
    // The network's record or its devices changed in the database: the tree reads them again.
    void NetworkChanged();

private:
    ICommandHost& m_host;
};
