/*
 * Stores what "Считать всё" read on one connection, drained by a single thread. Open connects, and
 * StoredArchLast answers before Start. Workers Submit into a mutex-guarded deque, and WriterMain
 * stores each entry in order and reports it to the handler. Finish, also run by the destructor,
 * empties the queue before joining.
 */
#include "operations/readallwriter.h"

#include "operations/devicecommands.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/sqlitedb.h"

#include <QThread>

#include <sqlite3.h>

CReadAllWriter::CReadAllWriter() = default;

CReadAllWriter::~CReadAllWriter()
{
    Finish();
}

bool CReadAllWriter::Open(const QString& dbPath)
{
    m_db = std::make_unique<CPrgSQLiteDBDKS>();
    if (!m_db->OpenDB(dbPath)) {
        // Dropping the failed connection makes StoredArchLast return nothing and every Store
        // return false.
        m_db.reset();
        return false;
    }
    return true;
}

std::optional<int64_t> CReadAllWriter::StoredArchLast(int type_dev, int idDev)
{
    return m_db ? GetStoredArchLast(*m_db, type_dev, idDev) : std::nullopt;
}

void CReadAllWriter::Start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { WriterMain(); }));
    m_thread->start();
}

void CReadAllWriter::Submit(SReadAllDeviceData data)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(data));
    }
    m_cond.notify_one();
}

void CReadAllWriter::Finish()
{
    if (!m_thread)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_cond.notify_one();
    m_thread->wait();
    m_thread.reset();
}

void CReadAllWriter::WriterMain()
{
    for (;;) {
        SReadAllDeviceData data;
        {
            std::unique_lock lock(m_mutex);
            m_cond.wait(lock, [this] { return m_finishing || !m_queue.empty(); });
            // The queue is empty after a wake only when finishing, so every entry queued before
            // Finish is stored first.
            if (m_queue.empty())
                return;
            data = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const bool stored = Store(data);
        if (m_onStored)
            m_onStored(data.idDev, stored);
    }
}

bool CReadAllWriter::Store(const SReadAllDeviceData& data)
{
    if (!m_db)
        return false;
    bool stored = true;
    // Each store call comes before the &&, so one failed part does not skip the others; any
    // failure leaves stored false.
    if (!data.curVal.isEmpty())
        stored = StoreCurVal(*m_db, data.type_dev, data.idDev, data.curVal, data.readTime) && stored;
    if (data.arch)
        stored = StoreArchBlock(*m_db, data.idDev, *data.arch) && stored;
    if (data.params)
        stored = StoreParamSet(*m_db, data.idDev, *data.params, data.readTime) && stored;
    return stored;
}

QString DatabaseFilePath(CPrgSQLiteDBDKS& db)
{
    if (!db.IsOpen())
        return {};
    // "main" is the primary database of the connection; a null name gives an empty path.
    const char* path = sqlite3_db_filename(db.GetDB().GetHandle(), "main");
    return path ? QString::fromUtf8(path) : QString();
}
