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

// Steps a statement that changes rows; true when it ran to completion and changed at least one.
inline bool StepChanged(SQLite3::CSQLiteStatementQuery& query)
{
    return StepDone(query) && sqlite3_changes(query.GetDB().GetHandle()) > 0;
}

// A write transaction: the write lock is taken at the start (BEGIN IMMEDIATE), so the tests an
// edit makes before writing hold until its commit, and a program holding the file makes it fail
// before anything is written. Inside a transaction already open it nests as a savepoint. Rolled
// back unless committed; the error text tells why it could not start or commit.
class CWriteTransaction
{
public:
    explicit CWriteTransaction(SQLite3::CSQLiteDB& db) : m_exec(db)
    {
        sqlite3* handle = db.GetHandle();
        if (!handle) {
            m_errorText = QStringLiteral("the database is not open");
            return;
        }
        m_nested = sqlite3_get_autocommit(handle) == 0;
        m_open = m_exec.Exec(m_nested ? "SAVEPOINT tree_edit;" : "BEGIN IMMEDIATE TRANSACTION;");
        if (!m_open)
            m_errorText = m_exec.GetErrorText();
    }
    CWriteTransaction(const CWriteTransaction&) = delete;
    CWriteTransaction& operator=(const CWriteTransaction&) = delete;
    ~CWriteTransaction()
    {
        if (m_open)
            Rollback();
    }
    bool IsOpen() const { return m_open; }
    const QString& GetErrorText() const { return m_errorText; }
    bool Commit()
    {
        if (!m_open)
            return false;
        m_open = false;
        if (m_exec.Exec(m_nested ? "RELEASE tree_edit;" : "COMMIT TRANSACTION;"))
            return true;
        m_errorText = m_exec.GetErrorText();
        Rollback();
        return false;
    }

private:
    void Rollback()
    {
        m_open = false;
        if (m_nested)
            m_exec.Exec("ROLLBACK TO tree_edit; RELEASE tree_edit;");
        else
            m_exec.Exec("ROLLBACK TRANSACTION;");
    }

    SQLite3::CSQLiteStatementExec m_exec;
    QString m_errorText;
    bool m_open = false;
    bool m_nested = false;
};

} // namespace storage_detail
