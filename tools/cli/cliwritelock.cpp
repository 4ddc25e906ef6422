/*
 * Runs one edit of the tree inside a SQLite IMMEDIATE transaction. CCliWriteLock begins it and
 * records the connection's total change count. Commit keeps the edit only if that count grew;
 * otherwise, or on any failure, the destructor rolls back. RunLockedAdd builds on RunLockedEdit
 * and prints the new row's id after the commit.
 */
#include "cliwritelock.h"

#include "clienv.h"

#include "storage/prgsqlitedbdks.h"

#include <sqlite3.h>

namespace {

QString LastError(sqlite3* handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

// The lock held for one edit; rolled back unless committed.
class CCliWriteLock
{
public:
    explicit CCliWriteLock(CPrgSQLiteDBDKS& db);
    ~CCliWriteLock();
    CCliWriteLock(const CCliWriteLock&) = delete;
    CCliWriteLock& operator=(const CCliWriteLock&) = delete;

    // False (the reason on stderr) when the lock could not be taken.
    bool IsHeld() const { return m_held; }
    // Commits what the edit wrote; false (the reason on stderr, nothing kept) when it wrote
    // nothing or the commit failed.
    bool Commit();

private:
    CPrgSQLiteDBDKS& m_db;
    bool m_held = false;
    long long m_changesBefore = 0;
};

CCliWriteLock::CCliWriteLock(CPrgSQLiteDBDKS& db) : m_db(db)
{
    sqlite3* handle = m_db.GetDB().GetHandle();
    if (!handle) {
        Fail(QStringLiteral("the database is not open; nothing written"));
        return;
    }
    // BEGIN IMMEDIATE takes the write lock at once, so a database busy with another writer fails
    // here, before the edit runs.
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(QStringLiteral("the database cannot be written now (%1); another program may be using it. "
                            "Nothing written")
                 .arg(LastError(handle)));
        return;
    }
    m_held = true;
    // Counts rows changed on this connection since it opened. Only the difference from this
    // snapshot matters.
    m_changesBefore = sqlite3_total_changes64(handle);
}

CCliWriteLock::~CCliWriteLock()
{
    // Reached after a refused commit, an edit that wrote nothing, or an exception thrown out of
    // the edit during unwinding.
    if (m_held)
        sqlite3_exec(m_db.GetDB().GetHandle(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

bool CCliWriteLock::Commit()
{
    if (!m_held)
        return false;
    sqlite3* handle = m_db.GetDB().GetHandle();
    // Equal counts, such as 10 before and 10 after, mean that no INSERT, UPDATE or DELETE took
    // effect. The error text is then the connection's last one, which may come from the edit's
    // failed statement.
    if (sqlite3_total_changes64(handle) == m_changesBefore) {
        Fail(QStringLiteral("the database refused the change (%1); nothing written").arg(LastError(handle)));
        return false;  // the destructor rolls back
    }
    if (sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(QStringLiteral("the change could not be committed (%1); nothing written").arg(LastError(handle)));
        // m_held stays true, so the destructor still rolls back.
        return false;
    }
    // Cleared so that the destructor does not roll back a transaction that is already committed.
    m_held = false;
    return true;
}

}  // namespace

int RunLockedEdit(CPrgSQLiteDBDKS& db, const std::function<void()>& edit)
{
    CCliWriteLock lock(db);
    if (!lock.IsHeld())
        return CLI_EXIT_FAILED;
    // The edit's statements run inside the open transaction.
    edit();
    return lock.Commit() ? CLI_EXIT_OK : CLI_EXIT_FAILED;
}

int RunLockedAdd(CPrgSQLiteDBDKS& db, const std::function<int()>& add)
{
    int id = 0;
    const int exitCode = RunLockedEdit(db, [&] { id = add(); });
    if (exitCode == CLI_EXIT_OK)
        PrintOut(QString::number(id));
    return exitCode;
}
