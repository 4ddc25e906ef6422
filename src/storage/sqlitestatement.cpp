/*
 * Wraps SQLite calls for three kinds of statement that share one connection and a record of the
 * last call's result code and error text. Exec runs SQL text that returns no rows, GetTable
 * fetches a whole result as text cells at once, and the query class compiles one statement, binds
 * values, steps through rows and reads columns. Each call first checks that there is SQL text or a
 * compiled handle and an open connection. The query class also checks its handle against the
 * connection's generation, so a statement finalized by Close is never touched again. Failures
 * return false and leave the message in the error text.
 */
#include "storage/sqlitestatement.h"

#include <sqlite3.h>

namespace SQLite3 {

bool CSQLiteStatementBase::StoreResult(int result, int success)
{
    m_result = result;
    if (result == success) {
        m_errorText.clear();
        return true;
    }
    // sqlite3_errmsg needs a live connection; with none, the text comes from the result code alone
    // through sqlite3_errstr.
    m_errorText = m_db.IsOpen() ? FromUtf8(sqlite3_errmsg(m_db.GetHandle()))
                                : FromUtf8(sqlite3_errstr(result));
    return false;
}

bool CSQLiteStatementBase::StoreMisuse(const char* reason)
{
    // Calls that never reached SQLite report SQLite's own misuse code, so a caller testing
    // GetResult sees one code for all of them.
    m_result = SQLITE_MISUSE;
    m_errorText = QString::fromLatin1(reason);
    return false;
}

bool CSQLiteStatementExec::Exec(const QByteArray& sqlUtf8)
{
    if (sqlUtf8.isEmpty())
        return StoreMisuse("no SQL text");
    if (!m_db.IsOpen())
        return StoreMisuse("no open database");
    char* error = nullptr;
    // The error string is allocated by SQLite and freed below with sqlite3_free, which does
    // nothing on null; a failure that left no string falls back to the connection's message.
    m_result = sqlite3_exec(m_db.GetHandle(), sqlUtf8.constData(), nullptr, nullptr, &error);
    if (m_result == SQLITE_OK)
        m_errorText.clear();
    else
        m_errorText = FromUtf8(error ? error : sqlite3_errmsg(m_db.GetHandle()));
    sqlite3_free(error);
    return m_result == SQLITE_OK;
}

CSQLiteStatementTable::~CSQLiteStatementTable()
{
    Release();
}

void CSQLiteStatementTable::Release()
{
    if (m_table)
        sqlite3_free_table(m_table);
    m_table = nullptr;
    m_rows = 0;
    m_cols = 0;
}

bool CSQLiteStatementTable::GetTable(const QByteArray& sqlUtf8)
{
    // Released first so that a failed or refused call never leaves the previous result readable.
    Release();
    if (sqlUtf8.isEmpty())
        return StoreMisuse("no SQL text");
    if (!m_db.IsOpen())
        return StoreMisuse("no open database");
    char* error = nullptr;
    m_result = sqlite3_get_table(m_db.GetHandle(), sqlUtf8.constData(), &m_table, &m_rows,
                                 &m_cols, &error);
    if (m_result == SQLITE_OK) {
        m_errorText.clear();
    } else {
        m_errorText = FromUtf8(error ? error : sqlite3_errmsg(m_db.GetHandle()));
        // Released again on failure so the row and column counts read 0.
        Release();
    }
    sqlite3_free(error);
    return m_result == SQLITE_OK;
}

QByteArray CSQLiteStatementTable::GetCell(int row, int column) const
{
    // The table holds m_rows + 1 rows, the first being column names, so row may equal m_rows: with
    // 3 data rows and 2 columns, row 3 column 1 reads entry 3*2+1 = 7, the last of 8.
    if (!m_table || row < 0 || row > m_rows || column < 0 || column >= m_cols)
        return {};
    const char* cell = m_table[static_cast<qsizetype>(row) * m_cols + column];
    return cell ? QByteArray(cell) : QByteArray();
}

CSQLiteStatementQuery::~CSQLiteStatementQuery()
{
    Finalize();
}

sqlite3_stmt* CSQLiteStatementQuery::Handle() const
{
    // A handle compiled under an older generation was already finalized by Close, so it reads as
    // null rather than dangling.
    return m_stmt && m_generation == m_db.GetGeneration() ? m_stmt : nullptr;
}

bool CSQLiteStatementQuery::IsPrepared() const
{
    return Handle() != nullptr;
}

bool CSQLiteStatementQuery::Finalize()
{
    sqlite3_stmt* stmt = Handle();
    // Cleared before finalizing so the object is unprepared even when finalize reports an error; a
    // stale handle is dropped without a second finalize.
    m_stmt = nullptr;
    if (!stmt)
        return true;
    return StoreResult(sqlite3_finalize(stmt), SQLITE_OK);
}

bool CSQLiteStatementQuery::Prepare(const QByteArray& sqlUtf8)
{
    if (!Finalize())
        return false;
    if (sqlUtf8.isEmpty())
        return StoreMisuse("no SQL text");
    if (!m_db.IsOpen())
        return StoreMisuse("no open database");
    sqlite3_stmt* stmt = nullptr;
    const int result = sqlite3_prepare_v2(m_db.GetHandle(), sqlUtf8.constData(),
                                          static_cast<int>(sqlUtf8.size()), &stmt, nullptr);
    // Kept even on failure, when SQLite leaves it null; SQL made only of blanks or comments
    // compiles to OK with no statement, which is why success also needs a non-null handle.
    m_stmt = stmt;
    m_generation = m_db.GetGeneration();
    return StoreResult(result, SQLITE_OK) && stmt != nullptr;
}

bool CSQLiteStatementQuery::Step()
{
    sqlite3_stmt* stmt = Handle();
    if (!stmt)
        return StoreMisuse("no compiled statement");
    const int result = sqlite3_step(stmt);
    // The end of rows returns false like an error but keeps SQLITE_DONE as the result and clears
    // the error text, so callers tell it from a failure by GetResult.
    if (result == SQLITE_DONE) {
        m_result = result;
        m_errorText.clear();
        return false;
    }
    return StoreResult(result, SQLITE_ROW);
}

bool CSQLiteStatementQuery::Reset()
{
    sqlite3_stmt* stmt = Handle();
    if (!stmt)
        return StoreMisuse("no compiled statement");
    return StoreResult(sqlite3_reset(stmt), SQLITE_OK);
}

bool CSQLiteStatementQuery::BindInt(int index, int value)
{
    sqlite3_stmt* stmt = Handle();
    return stmt ? StoreResult(sqlite3_bind_int(stmt, index, value), SQLITE_OK)
                : StoreMisuse("no compiled statement");
}

bool CSQLiteStatementQuery::BindInt64(int index, int64_t value)
{
    sqlite3_stmt* stmt = Handle();
    return stmt ? StoreResult(sqlite3_bind_int64(stmt, index, value), SQLITE_OK)
                : StoreMisuse("no compiled statement");
}

// SQLITE_TRANSIENT makes SQLite copy the bound bytes, so the byte array may go away after the
// call; BindBlob binds the same way.
bool CSQLiteStatementQuery::BindText(int index, const QByteArray& textUtf8)
{
    sqlite3_stmt* stmt = Handle();
    if (!stmt)
        return StoreMisuse("no compiled statement");
    // An empty text is still a text (''), never NULL: the text columns are NOT NULL.
    return StoreResult(sqlite3_bind_text(stmt, index, textUtf8.isNull() ? "" : textUtf8.constData(),
                                         static_cast<int>(textUtf8.size()), SQLITE_TRANSIENT),
                       SQLITE_OK);
}

bool CSQLiteStatementQuery::BindBlob(int index, const QByteArray& bytes)
{
    sqlite3_stmt* stmt = Handle();
    if (!stmt)
        return StoreMisuse("no compiled statement");
    // A zero-length blob must not become NULL either.
    if (bytes.isEmpty())
        return StoreResult(sqlite3_bind_zeroblob(stmt, index, 0), SQLITE_OK);
    return StoreResult(sqlite3_bind_blob(stmt, index, bytes.constData(),
                                         static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
                       SQLITE_OK);
}

int CSQLiteStatementQuery::GetColumnCount() const
{
    sqlite3_stmt* stmt = Handle();
    return stmt ? sqlite3_column_count(stmt) : 0;
}

bool CSQLiteStatementQuery::HasColumn(int column) const
{
    // Also false when nothing is prepared, since the count is then 0; every getter below relies on
    // this before it reads m_stmt.
    return column >= 0 && column < GetColumnCount();
}

bool CSQLiteStatementQuery::IsNull(int column) const
{
    // A column outside the result counts as NULL.
    return !HasColumn(column) || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int CSQLiteStatementQuery::GetInt(int column) const
{
    return HasColumn(column) ? sqlite3_column_int(m_stmt, column) : 0;
}

int64_t CSQLiteStatementQuery::GetInt64(int column) const
{
    return HasColumn(column) ? sqlite3_column_int64(m_stmt, column) : 0;
}

int CSQLiteStatementQuery::GetBytes(int column) const
{
    return HasColumn(column) ? sqlite3_column_bytes(m_stmt, column) : 0;
}

QByteArray CSQLiteStatementQuery::GetText(int column) const
{
    if (!HasColumn(column))
        return {};
    // The text is fetched before its size so the size counts the UTF-8 bytes of the converted
    // value; NULL and '' both come back as an empty array.
    const auto* text = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!text || size <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(text), size);
}

QByteArray CSQLiteStatementQuery::GetBlob(int column) const
{
    if (!HasColumn(column))
        return {};
    const void* blob = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!blob || size <= 0)
        return {};
    return QByteArray(static_cast<const char*>(blob), size);
}

} // namespace SQLite3
