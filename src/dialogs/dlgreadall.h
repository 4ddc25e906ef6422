#pragma once

#include "dialogs/dlgdocurop.h"
#include "operations/readallop.h"

#include <vector>

class QTableWidget;

// "Считать всё": the progress window of the group read, with a row per network (its current
// device, the read under way, archive hours read and errors so far) under the operation's own
// progress; "Прервать" stops every network at its next exchange. The rows follow the workers
// through queued calls.
class CDlgReadAll : public CDlgDoCurOpGroup, public IReadAllObserver
{
    Q_OBJECT
public:
    CDlgReadAll(const CArrayEx<_PARAM_IO_OBJ>& objects, const QString& dbPath, IMessageSink* sink,
                QWidget* parent = nullptr);
    // The workers report to this window: they are joined before its own members go.
    ~CDlgReadAll() override;

    CReadAllOp& GetOperation() { return static_cast<CReadAllOp&>(Operation()); }
    QTableWidget* NetworkTable() const { return m_table; }

    // Network worker threads.
    void OnNetworkStarted(int index) override;
    void OnNetworkProgress(int index, const SReadAllNetProgress& progress) override;
    void OnNetworkFinished(int index) override;

signals:
    // A device's data has landed in the database (queued from the writer thread).
    void DeviceStored(int idDev, bool stored);

protected:
    void OnInitDialog() override;

private:
    void SetCell(int row, int column, const QString& text);

    std::vector<const _PARAM_IO_NET_DEVICE_GROUP*> m_networks;
    QTableWidget* m_table = nullptr;
};
