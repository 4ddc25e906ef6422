#include "storage/sqlitedb.h"

#include <sqlite3.h>

namespace SQLite3 {

QByteArray ToUtf8(const QString& text)
{
    return text.toUtf8();
}

QString FromUtf8(const QByteArray& text)
{
    return QString::fromUtf8(text);
}

CSQLiteDB::~CSQLiteDB()
{
    Close();
}

namespace {

// SQLite takes a name beginning with "file:" as a URI when URIs are enabled in the library, and
// ":memory:" as no file at all; "./" in front keeps both plain file names.
QByteArray PlainFileName(const QByteArray& pathUtf8)
{
    if (pathUtf8.startsWith(':') || pathUtf8.left(5).toLower() == "file:")
        return "./" + pathUtf8;
    return pathUtf8;
}

} // namespace

void CSQLiteDB::SetBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

bool CSQLiteDB::Open(const QByteArray& pathUtf8)
{
    if (m_db && !Close())
        return false;
    sqlite3* db = nullptr;
    m_result = sqlite3_open_v2(PlainFileName(pathUtf8).constData(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (m_result != SQLITE_OK) {
        m_errorText = db ? FromUtf8(sqlite3_errmsg(db)) : FromUtf8(sqlite3_errstr(m_result));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    ++m_generation;
    m_errorText.clear();
    return true;
}

bool CSQLiteDB::Close()
{
    if (!m_db)
        return true;
    while (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr))
        sqlite3_finalize(stmt);
    m_result = sqlite3_close(m_db);
    if (m_result != SQLITE_OK) {
        m_errorText = FromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    m_db = nullptr;
    ++m_generation;
    m_errorText.clear();
    return true;
}

} // namespace SQLite3
