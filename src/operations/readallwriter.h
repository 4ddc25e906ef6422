#pragma once

#include "operations/paramgroups.h"

#include "device/rzkdataitem.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CPrgSQLiteDBDKS;
class QThread;

// Everything "Считать всё" read from one device, waiting to be stored.
struct SReadAllDeviceData
{
    int idDev = 0;
    int type_dev = 0;
    int64_t readTime = 0;
    QByteArray curVal;                         // empty: nothing to store
    std::optional<CRZKDataItemArchBlock> arch;  // new hours, if any were read
    std::optional<SParamGroupSet> params;       // every group of the model, if read
};

// The one writer of "Считать всё": network workers hand it what they read, and it stores each
// device's data, in arrival order, on a database connection and a thread of its own; each
// part goes in as the single reads store it, in a transaction of its own. A device whose
// data has landed is reported with whether the database took all of it.
class CReadAllWriter
{
public:
    using StoredHandler = std::function<void(int idDev, bool stored)>;

    CReadAllWriter();
    ~CReadAllWriter();
    CReadAllWriter(const CReadAllWriter&) = delete;
    CReadAllWriter& operator=(const CReadAllWriter&) = delete;

    // Opens the database file on the writer's own connection; false when it cannot.
    bool Open(const QString& dbPath);
    // The newest stored archive hour of a device; call before Start.
    std::optional<int64_t> StoredArchLast(int type_dev, int idDev);

    // Called on the writer thread after each device's data.
    void SetStoredHandler(StoredHandler handler) { m_onStored = std::move(handler); }
    void Start();
    // Thread-safe: queues one device's data.
    void Submit(SReadAllDeviceData data);
    // Stores what is queued, then stops the thread.
    void Finish();

private:
    void WriterMain();
    bool Store(const SReadAllDeviceData& data);

    std::unique_ptr<CPrgSQLiteDBDKS> m_db;
    std::unique_ptr<QThread> m_thread;
    StoredHandler m_onStored;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<SReadAllDeviceData> m_queue;
    bool m_finishing = false;
};

// The file of an open database (what a second connection opens).
QString DatabaseFilePath(CPrgSQLiteDBDKS& db);
