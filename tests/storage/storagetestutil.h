#pragma once

#include "storage/messagesink.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/sqlitestatement.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace storage_test {

// Keeps every message the database layer shows.
class CRecordingSink : public IMessageSink
{
public:
    void ShowError(const QString& text, const QString& caption) override
    {
        errors.push_back(text);
        captions.push_back(caption);
    }
    void ShowInfo(const QString& text, const QString&) override { infos.push_back(text); }

    QStringList errors;
    QStringList captions;
    QStringList infos;
};

// One scalar read with a plain query, for checks on the file's contents.
QByteArray Scalar(SQLite3::CSQLiteDB& db, const char* sql);
int64_t ScalarInt(SQLite3::CSQLiteDB& db, const char* sql);

// Builds a database file of an older version from the program's own scripts: the current
// structure without what the later versions added, then the upgrade scripts up to minor.
void BuildOldDatabase(const QString& path, int minor);
// Runs SQL text on a file outside the program's database object.
void ExecOnFile(const QString& path, const QByteArray& sql);

// A fresh temp folder with an opened current database in it.
class CDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    SQLite3::CSQLiteDB& Conn() { return m_db.GetDB(); }

    QTemporaryDir m_dir;
    CRecordingSink m_sink;
    CPrgSQLiteDBDKS m_db{&m_sink};
};

} // namespace storage_test
