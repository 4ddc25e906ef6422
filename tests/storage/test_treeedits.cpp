// Tree edits under the write lock: their outcomes, the input every caller shares, and what
// happens while another program holds the file.
#include "storagetestutil.h"

#include "storage/dialogqueries.h"
#include "storage/objtreestore.h"
#include "storage/treeinput.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace storage_test;

namespace {

// Adds to the base fixture a tree store on m_db and a second connection on the same file that
// plays the other program.
class TreeEditTest : public CDatabaseTest
{
protected:
    // Only the name and the TCP/IP kind are set; every other field keeps the default of
    // _PARAM_NET_DEV.
    _PARAM_NET_DEV Net(const QString& name)
    {
        _PARAM_NET_DEV net;
        net.name = name;
        net.type_connect = CONNECT_TCPIP;
        return net;
    }
    int64_t Count(const char* sql) { return ScalarInt(Conn(), sql); }

    // A second program on the same file.
    SQLite3::CSQLiteDB& Other()
    {
        // Opened on first use and then reused, so tests that never call Other hold no second
        // connection.
        if (!m_other.IsOpen()) {
            EXPECT_TRUE(m_other.Open(Path("test.sqlite").toUtf8()));
        }
        return m_other;
    }
    bool OtherExec(const char* sql)
    {
        SQLite3::CSQLiteStatementExec exec(Other());
        const bool ok = exec.Exec(sql);
        // The helper reports the failure itself, with the SQL and SQLite's text, and also returns
        // the outcome so callers can ASSERT on it.
        EXPECT_TRUE(ok) << sql << ": " << exec.GetErrorText().toStdString();
        return ok;
    }

    CObjTreeStore m_tree{m_db};
    SQLite3::CSQLiteDB m_other;
};

// Calls `onFirstWait` the first time the connection finds the file locked, then keeps retrying.
class CFirstWaitSignal
{
public:
    // Installing a busy handler replaces any busy timeout set on the connection, which is why the
    // destructor sets one again.
    CFirstWaitSignal(sqlite3* handle, std::function<void()> onFirstWait) : m_handle(handle), m_onFirstWait(std::move(onFirstWait))
    {
        sqlite3_busy_handler(m_handle, &CFirstWaitSignal::Busy, this);
    }
    // sqlite3_busy_timeout also removes the handler installed above. The timeout is set back to
    // kDefaultBusyTimeoutMs, not to whatever value the connection had before.
    ~CFirstWaitSignal() { sqlite3_busy_timeout(m_handle, SQLite3::CSQLiteDB::kDefaultBusyTimeoutMs); }

private:
    // SQLite passes the number of earlier calls for the same wait, so tries == 0 marks the first
    // time the lock was found. A nonzero return makes SQLite retry; zero makes the statement fail
    // as busy.
    static int Busy(void* self, int tries)
    {
        auto* me = static_cast<CFirstWaitSignal*>(self);
        if (tries == 0)
            me->m_onFirstWait();
        sqlite3_sleep(1);
        // With at least 1 ms slept per call, retries stop after 10000 calls, about ten seconds or
        // more of waiting.
        return tries < 10000 ? 1 : 0;
    }

    sqlite3* m_handle;
    std::function<void()> m_onFirstWait;
};

}  // namespace

TEST(TreeInput, NamesAndSerialNumbers)
{
    // Expected outcomes per text. Control characters (newline, CR, tab, DEL) and whitespace-only
    // texts fail both checks. A serial number needs 6 to 10 digits after trimming: 5 digits fail,
    // 6 pass, " 0123456789 " (10 after trimming) passes, and 11 fail.
    const struct { const char* text; bool name; bool serial; } cases[] = {
        {"Котельная №1", true, false},
        {"   ", false, false},
        {"a\nb", false, false},
        {"a\rb", false, false},
        {"a\tb", false, false},
        {"a\x7f""b", false, false},
        {"12345", true, false},
        {"123456", true, true},
        {" 0123456789 ", true, true},
        {"01234567890", true, false},
        {"123\t456", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsTreeNameValid(text), c.name);
        EXPECT_EQ(IsSerNumValid(text), c.serial);
    }
    // 5000 digits are refused as a serial number.
    EXPECT_FALSE(IsSerNumValid(QString(5000, u'7')));
}

// Bad names and serial numbers never reach the file, whoever calls the store.
TEST_F(TreeEditTest, StoreRefusesWhatTheDialogsRefuse)
{
    // A newline in the name makes AddObj return 0 with NameInvalid; the counts at the end show no
    // such row was written.
    EXPECT_EQ(m_tree.AddObj(QStringLiteral("Котельная\nВторая"), QString()), 0);
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NameInvalid);
    const int obj = m_tree.AddObj(QStringLiteral("Котельная"), QString());
    ASSERT_GT(obj, 0);
    // A successful edit sets the last error back to None.
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::None);
    EXPECT_FALSE(m_tree.UpdateObj(obj, QStringLiteral("Кот\tельная"), QString()));
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NameInvalid);

    EXPECT_EQ(m_tree.AddNet(obj, Net(QStringLiteral("Сеть\r"))), 0);
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NameInvalid);
    const int net = m_tree.AddNet(obj, Net(QStringLiteral("Сеть")));
    ASSERT_GT(net, 0);
    EXPECT_FALSE(m_tree.UpdateNet(net, Net(QStringLiteral("Се\nть"))));
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NameInvalid);

    // Eleven digits are refused by the store, just as IsSerNumValid refuses them.
    EXPECT_EQ(m_tree.AddDev(net, QStringLiteral("01234567890"), 1, 1), 0);
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::SerNumInvalid);
    const int dev = m_tree.AddDev(net, QStringLiteral("0123456789"), 1, 1);
    ASSERT_GT(dev, 0);
    EXPECT_FALSE(m_tree.UpdateDev(dev, QString(5000, u'1'), 1, 1));
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::SerNumInvalid);

    // Each table holds only the valid row, and the refused updates left its name or serial number
    // unchanged.
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl WHERE name = 'Котельная';"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM t_net_dev WHERE name = 'Сеть';"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev WHERE ser_num = '0123456789';"), 1);
}

TEST_F(TreeEditTest, EditsTellWhetherTheyTookPlace)
{
    const int obj = m_tree.AddObj(QStringLiteral("Котельная"), QString());
    ASSERT_GT(obj, 0);
    // Names are compared trimmed and without regard to case, Cyrillic included, so " КОТЕЛЬНАЯ "
    // clashes with "Котельная".
    EXPECT_EQ(m_tree.AddObj(QStringLiteral(" КОТЕЛЬНАЯ "), QString()), 0);
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NameTaken);
    // obj + 1 is no row, since only one object exists. NotFound tells this case apart from a
    // database failure.
    EXPECT_FALSE(m_tree.UpdateObj(obj + 1, QStringLiteral("Школа"), QString()));
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NotFound);
    EXPECT_TRUE(m_tree.UpdateObj(obj, QStringLiteral("Школа"), QString()));

    const int net = m_tree.AddNet(obj, Net(QStringLiteral("Сеть")));
    // A missing parent object is expected to be reported as Database, not NotFound.
    EXPECT_EQ(m_tree.AddNet(obj + 1, Net(QStringLiteral("Сеть"))), 0) << "no such object";
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::Database);
    EXPECT_FALSE(m_tree.UpdateNet(net + 1, Net(QStringLiteral("Другая"))));
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NotFound);
    EXPECT_EQ(Count("SELECT count(*) FROM t_net_dev;"), 1);
    // The failed AddNet left no connection row behind, only the one from the successful add.
    EXPECT_EQ(Count("SELECT count(*) FROM t_connect;"), 1) << "a failed add leaves no connection row";

    const int dev = m_tree.AddDev(net, QStringLiteral("123456"), 1, 1);
    const int other = m_tree.AddDev(net, QStringLiteral("654321"), 1, 2);
    ASSERT_GT(other, dev);
    // The trailing space is trimmed off, so the same model and serial number clash.
    EXPECT_EQ(m_tree.AddDev(net, QStringLiteral("123456 "), 1, 3), 0);
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::DevClash);
    EXPECT_FALSE(m_tree.UpdateDev(other, QStringLiteral("654321"), 1, 1)) << "address 1 is taken";
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::DevClash);
    // Address 3 is still free because the add at 353 was refused.
    EXPECT_TRUE(m_tree.UpdateDev(other, QStringLiteral("654321"), 1, 3));

    EXPECT_TRUE(m_tree.DeleteItem(TREE_LEVEL_DEV, dev, 1));
    // A repeated delete finds nothing and reports NotFound.
    EXPECT_FALSE(m_tree.DeleteItem(TREE_LEVEL_DEV, dev, 1)) << "gone already";
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NotFound);
}

TEST_F(TreeEditTest, ObjectNameTestThatCannotRunCountsAsTaken)
{
    m_tree.AddObj(QStringLiteral("Котельная"), QString());
    CObjNameExistsQuery adding(Conn());
    ASSERT_FALSE(adding.IsObjNameExists(QStringLiteral("Школа")));
    ASSERT_TRUE(OtherExec("BEGIN EXCLUSIVE;"));
    // A 20 ms timeout lets the locked query give up quickly instead of waiting the default time.
    Conn().SetBusyTimeout(20);
    // A name test that could not run answers true, so any caller treats the name as taken.
    EXPECT_TRUE(adding.IsObjNameExists(QStringLiteral("Школа")));
    ASSERT_TRUE(OtherExec("ROLLBACK;"));
    EXPECT_FALSE(adding.IsObjNameExists(QStringLiteral("Школа"))) << "usable again once the lock is gone";
}

// Two programs adding the same name at once: the second waits for the first's commit and then
// finds the name taken, instead of testing before the first has written it.
TEST_F(TreeEditTest, NameTestAndInsertHoldTogetherAgainstAnotherWriter)
{
    // BEGIN IMMEDIATE takes the write lock, and the uncommitted row differs from the name added
    // below only in case.
    ASSERT_TRUE(OtherExec("BEGIN IMMEDIATE; INSERT INTO t_obj_ctrl(name, comment_dop) VALUES('Dup 219', '');"));
    std::mutex mutex;
    std::condition_variable waiting;
    bool waited = false;
    std::thread otherProgram([&] {
        std::unique_lock lock(mutex);
        // Without a wait (an edit that never asks for the lock) the other program commits late.
        waiting.wait_for(lock, std::chrono::seconds(10), [&] { return waited; });
        OtherExec("COMMIT;");
    });
    {
        // The callback runs on this thread, inside SQLite's busy handler, the first time the add
        // finds the file locked. It lets the other thread commit while the add keeps retrying.
        CFirstWaitSignal signal(Conn().GetHandle(), [&] {
            std::lock_guard lock(mutex);
            waited = true;
            waiting.notify_one();
        });
        // The inner scope ends here so the busy timeout is restored before the join and the count
        // below.
        EXPECT_EQ(m_tree.AddObj(QStringLiteral("dup 219"), QString()), 0);
    }
    // Joined first, so the commit has finished before the results are read.
    otherProgram.join();
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::NameTaken);
    // A count of 1 shows no second, case-different row went in.
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl WHERE upper(name) = 'DUP 219';"), 1);
}

// A lock another program holds briefly is waited out; one held on gives SQLite's reason.
TEST_F(TreeEditTest, LockOfAnotherProgramIsWaitedOutOrNamed)
{
    const int obj = m_tree.AddObj(QStringLiteral("Котельная"), QString());
    // The store's connection starts out with the default busy timeout.
    EXPECT_EQ(Conn().GetBusyTimeout(), SQLite3::CSQLiteDB::kDefaultBusyTimeoutMs);

    ASSERT_TRUE(OtherExec("BEGIN EXCLUSIVE;"));
    Conn().SetBusyTimeout(20);
    EXPECT_FALSE(m_tree.DeleteItem(TREE_LEVEL_OBJ, obj, 0));
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::Database);
    // The error text is SQLite's message for a busy database.
    EXPECT_EQ(m_tree.GetLastErrorText(), QStringLiteral("database is locked"));
    EXPECT_EQ(m_tree.AddObj(QStringLiteral("Школа"), QString()), 0);
    EXPECT_EQ(m_tree.GetLastErrorText(), QStringLiteral("database is locked"));

    // The other program lets go while the delete waits.
    Conn().SetBusyTimeout(SQLite3::CSQLiteDB::kDefaultBusyTimeoutMs);
    // Written by the releasing thread and read here after the join.
    std::atomic<bool> released{false};
    std::thread otherProgram;
    {
        CFirstWaitSignal signal(Conn().GetHandle(), [&] {
            // Started from inside the busy handler, so the rollback happens only once the delete
            // is already waiting. The handler keeps retrying until the lock is gone. The thread is
            // move-assigned into otherProgram and joined after the scope.
            otherProgram = std::thread([&] {
                OtherExec("ROLLBACK;");
                released = true;
            });
        });
        EXPECT_TRUE(m_tree.DeleteItem(TREE_LEVEL_OBJ, obj, 0)) << m_tree.GetLastErrorText().toStdString();
    }
    otherProgram.join();
    EXPECT_TRUE(released);
    // The object row is gone, so the delete finished after waiting.
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl;"), 0);
}

// Opening a file another program is writing waits for it instead of failing at once.
TEST_F(TreeEditTest, OpeningWaitsOutABriefLock)
{
    ASSERT_TRUE(OtherExec("BEGIN EXCLUSIVE;"));
    // Collects the errors that the second instance reports; they are printed if the opening fails.
    CRecordingSink sink;
    CPrgSQLiteDBDKS second(&sink);
    // Commits after about 200 ms, so OpenDB passes only if it waits longer than that for the lock.
    std::thread otherProgram([&] {
        // Lets go while the opening waits; the opening takes up to its busy timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        OtherExec("COMMIT;");
    });
    EXPECT_TRUE(second.OpenDB(Path("test.sqlite"))) << sink.errors.join("|").toStdString();
    otherProgram.join();
}
