#include "cliwritelock.h"

#include "clienv.h"

#include "storage/prgsqlitedbdks.h"

#include <sqlite3.h>

namespace {

QString LastError(sqlite3* handle)
{
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

}  // namespace

CCliWriteLock::CCliWriteLock(CPrgSQLiteDBDKS& db) : m_db(db)
{
    sqlite3* handle = m_db.GetDB().GetHandle();
    if (!handle) {
        Fail(QStringLiteral("the database is not open; nothing written"));
        return;
    }
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(QStringLiteral("the database cannot be written now (%1); another program may be using it. "
                            "Nothing written")
                 .arg(LastError(handle)));
        return;
    }
    m_held = true;
    m_changesBefore = sqlite3_total_changes64(handle);
}

CCliWriteLock::~CCliWriteLock()
{
    if (m_held)
        sqlite3_exec(m_db.GetDB().GetHandle(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

bool CCliWriteLock::Commit()
{
    if (!m_held)
        return false;
    sqlite3* handle = m_db.GetDB().GetHandle();
    if (sqlite3_total_changes64(handle) == m_changesBefore) {
        Fail(QStringLiteral("the database refused the change (%1); nothing written").arg(LastError(handle)));
        return false;  // the destructor rolls back
    }
    if (sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(QStringLiteral("the change could not be committed (%1); nothing written").arg(LastError(handle)));
        return false;
    }
    m_held = false;
    return true;
}
