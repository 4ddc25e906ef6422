#pragma once

// A real database file in a temp folder for the tree pane and the property dialogs.
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/sqlitestatement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tree_test {

class CTreeDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_db.OpenDB(m_dir.filePath(QStringLiteral("tree.sqlite"))));
    }

    void Exec(const QByteArray& sql)
    {
        SQLite3::CSQLiteStatementExec exec(m_db.GetDB());
        ASSERT_TRUE(exec.Exec(sql)) << exec.GetErrorText().toStdString();
    }
    int64_t Count(const char* sql)
    {
        SQLite3::CSQLiteStatementQuery query(m_db.GetDB());
        return query.Prepare(sql) && query.Step() ? query.GetInt64(0) : -1;
    }
    static _PARAM_NET_DEV TcpNet(const QString& name)
    {
        _PARAM_NET_DEV net;
        net.name = name;
        net.type_connect = CONNECT_TCPIP;
        net.tcpip.ip = QStringLiteral("127.0.0.1");
        return net;
    }

    QTemporaryDir m_dir;
    CPrgSQLiteDBDKS m_db;
    CObjTreeStore m_store{m_db};
};

// Runs the event loop until the condition holds or the deadline passes.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tree_test
