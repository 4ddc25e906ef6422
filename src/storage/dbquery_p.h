#pragma once

#include "storage/sqlitestatement.h"

#include <sqlite3.h>

#include <cstdint>

namespace storage_detail {

// Steps a statement that returns no rows; true when it ran to completion.
inline bool StepDone(SQLite3::CSQLiteStatementQuery& query)
{
    query.Step();
    return query.GetResult() == SQLITE_DONE;
}

// Compiles a statement with one id parameter, binds it and steps to the first row.
inline bool QueryById(SQLite3::CSQLiteStatementQuery& query, const char* sql, int64_t id)
{
    return query.Prepare(sql) && query.BindInt64(1, id) && query.Step();
}

// Rebinds a compiled statement with one id parameter and steps to the first row.
inline bool RequeryById(SQLite3::CSQLiteStatementQuery& query, int64_t id)
{
    return query.Reset() && query.BindInt64(1, id) && query.Step();
}

// A count(*) or max(...) query with one id parameter; 0 when nothing comes back.
inline int64_t ScalarById(SQLite3::CSQLiteDB& db, const char* sql, int64_t id)
{
    SQLite3::CSQLiteStatementQuery query(db);
    return QueryById(query, sql, id) ? query.GetInt64(0) : 0;
}

// A transaction that is rolled back unless it was committed.
class CTransaction
{
public:
    explicit CTransaction(SQLite3::CSQLiteDB& db) : m_exec(db)
    {
        m_open = m_exec.Exec("BEGIN TRANSACTION;");
    }
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    // Anything not committed is rolled back.
    ~CTransaction()
    {
        if (m_open)
            m_exec.Exec("ROLLBACK TRANSACTION;");
    }
    bool IsOpen() const { return m_open; }
    bool Commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        if (m_exec.Exec("COMMIT TRANSACTION;"))
            return true;
        m_exec.Exec("ROLLBACK TRANSACTION;");
        return false;
    }

private:
    SQLite3::CSQLiteStatementExec m_exec;
    bool m_open = false;
};

} // namespace storage_detail
