#pragma once

#include "storage/sqlitedb.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class IMessageSink;

namespace SQLite3 {
class CSQLiteStatementTable;
}

// A program database: opens a file, applies the connection settings, creates the structure in
// an empty file, checks type name and version, upgrades older versions and checks the table
// list. What is checked and how it is upgraded comes from the virtual hooks.
class CPrgSQLiteDBBase
{
public:
    // The sink receives every failure of opening, creating and upgrading; it may be null.
    explicit CPrgSQLiteDBBase(IMessageSink* sink = nullptr) : m_sink(sink) {}
    CPrgSQLiteDBBase(const CPrgSQLiteDBBase&) = delete;
    CPrgSQLiteDBBase& operator=(const CPrgSQLiteDBBase&) = delete;
    virtual ~CPrgSQLiteDBBase();

    virtual QString GetNameDB() const { return {}; }
    virtual uint8_t GetVerMajor() const { return 0; }
    virtual uint8_t GetVerMinor() const { return 0; }
    virtual QString GetVerLowest() const { return QStringLiteral("1.0"); }
    virtual int GetIdSqlPragma() const { return 0; }
    virtual int GetIdSqlVersion() const { return 0; }
    virtual int GetIdSqlCreate() const { return 0; }
    virtual int GetIdSqlTables() const { return 0; }
    virtual QString GetSqlResType() const { return QStringLiteral("SQL_STMT"); }
    // Brings an older database up to date; major and minor hold the version afterwards.
    virtual bool UpdateDB(QByteArray& major, QByteArray& minor, bool& upgraded);
    virtual bool CheckTables(const SQLite3::CSQLiteStatementTable& tables) const;

    // Opens, prepares and checks the file; on false the reason has been shown and no
    // connection is open.
    bool OpenDB(const QString& path);
    bool CreateDB();
    bool CheckDB();
    // The script of the given id exactly as stored; empty when there is none.
    QByteArray LoadSql(int id) const;
    // The format followed by the closing line, with each "%s" replaced by the next argument.
    void ShowDBError(const QString& format, const QStringList& args = {});

    SQLite3::CSQLiteDB& GetDB() { return m_db; }
    bool IsOpen() const { return m_db.IsOpen(); }
    void SetMessageSink(IMessageSink* sink) { m_sink = sink; }

protected:
    // A script ready to hand to SQLite: the stored 8-bit text through the local code page
    // into UTF-8.
    QByteArray LoadSqlUtf8(int id) const;
    // Runs a script in a transaction of its own; a failure is shown with the given texts and
    // rolled back.
    bool ExecScriptInTransaction(const QByteArray& script, const QString& beginFailed,
                                 const QString& scriptFailed);

private:
    bool QueryTables(SQLite3::CSQLiteStatementTable& tables);

    SQLite3::CSQLiteDB m_db;
    IMessageSink* m_sink = nullptr;
};

// The closing line of every database failure shown while opening, creating or upgrading.
QString DBErrorText(const QString& format, const QStringList& args);
