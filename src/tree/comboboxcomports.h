#pragma once

#include <QComboBox>
#include <QStringList>
#include <QTimer>

#include <functional>

class CSerialPortMap;

// The serial ports of the machine, "COM%u" in ascending port number, as a drop-down list.
// Only ports whose device is present are listed (an unplugged adapter, or a mapped
// pseudo-terminal that was closed, drops out).
class CComboBoxCOMports : public QComboBox
{
    Q_OBJECT

public:
    using PortMapSource = std::function<CSerialPortMap()>;

    explicit CComboBoxCOMports(QWidget* parent = nullptr);

    // Empties the list, adds the present ports and selects the given text, else the first entry.
    void FillPorts(const QString& select);
    // Fills the list again keeping the selected port when it is still there.
    void RefreshPorts();
    // Selects "COM<number>"; an empty list is filled first. When the port is not listed and
    // nothing is selected, the first entry is selected.
    void SelectPort(unsigned number);
    // The selected port's number; 0 when none is selected.
    unsigned GetSelPortNum() const;

    // The names of the present ports.
    static QStringList PresentPorts();
    // Where the port map comes from; by default the system's ports plus the user's settings.
    // An empty source restores the default.
    static void SetPortMapSource(PortMapSource source);
};

// Looks at the port list about once a second while a dialog with port lists is open and tells
// when ports arrived or left.
class CSerialPortWatcher : public QObject
{
    Q_OBJECT

public:
    explicit CSerialPortWatcher(QObject* parent = nullptr, int intervalMs = 1000);

signals:
    void PortsChanged();

private:
    void Rescan();

    QTimer m_timer;
    QStringList m_ports;
};
