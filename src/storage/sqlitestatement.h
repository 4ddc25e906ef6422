#pragma once

#include "storage/sqlitedb.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3_stmt;

namespace SQLite3 {

// What every statement shares: the connection it runs on (not owned) and the outcome of its
// last call. On failure the error text holds SQLite's message; on success it is empty.
class CSQLiteStatementBase
{
public:
    explicit CSQLiteStatementBase(CSQLiteDB& db) : m_db(db) {}
    CSQLiteStatementBase(const CSQLiteStatementBase&) = delete;
    CSQLiteStatementBase& operator=(const CSQLiteStatementBase&) = delete;
    virtual ~CSQLiteStatementBase() = default;

    int GetResult() const { return m_result; }
    const QString& GetErrorText() const { return m_errorText; }
    CSQLiteDB& GetDB() const { return m_db; }

protected:
    // Keeps the result code; a failing code takes the connection's message with it.
    bool StoreResult(int result, int success);
    // A call that could not be made at all (no text, no connection).
    bool StoreMisuse(const char* reason);

    CSQLiteDB& m_db;
    int m_result = 0;
    QString m_errorText;
};

// SQL text that returns no rows; a text may hold several statements.
class CSQLiteStatementExec : public CSQLiteStatementBase
{
public:
    using CSQLiteStatementBase::CSQLiteStatementBase;
    bool Exec(const QByteArray& sqlUtf8);
};

// A whole query result held as text cells; row 0 holds the column names.
class CSQLiteStatementTable : public CSQLiteStatementBase
{
public:
    using CSQLiteStatementBase::CSQLiteStatementBase;
    ~CSQLiteStatementTable() override;

    bool GetTable(const QByteArray& sqlUtf8);
    // Empty for a missing result, a row outside 0..row count, a column outside the result
    // or a NULL cell.
    QByteArray GetCell(int row, int column) const;
    int GetRowCount() const { return m_rows; }
    int GetColCount() const { return m_cols; }

private:
    void Release();

    char** m_table = nullptr;
    int m_rows = 0;
    int m_cols = 0;
};

// One compiled statement, stepped row by row with bound values.
class CSQLiteStatementQuery : public CSQLiteStatementBase
{
public:
    using CSQLiteStatementBase::CSQLiteStatementBase;
    ~CSQLiteStatementQuery() override;

    bool Prepare(const QByteArray& sqlUtf8);
    // True only while a result row is ready; running to completion is not an error.
    bool Step();
    bool Reset();
    bool Finalize();
    bool IsPrepared() const;

    bool BindInt(int index, int value);
    bool BindInt64(int index, int64_t value);
    bool BindText(int index, const QByteArray& textUtf8);
    bool BindText(int index, const QString& text) { return BindText(index, ToUtf8(text)); }
    bool BindBlob(int index, const QByteArray& bytes);

    int GetColumnCount() const;
    bool IsNull(int column) const;
    int GetInt(int column) const;
    int64_t GetInt64(int column) const;
    int GetBytes(int column) const;
    QByteArray GetText(int column) const;
    QString GetString(int column) const { return FromUtf8(GetText(column)); }
    QByteArray GetBlob(int column) const;

private:
    bool HasColumn(int column) const;
    // The statement handle, or null when it was never compiled or the connection it was
    // compiled on has been closed (which finalized it).
    sqlite3_stmt* Handle() const;

    sqlite3_stmt* m_stmt = nullptr;
    quint64 m_generation = 0;
};

} // namespace SQLite3
