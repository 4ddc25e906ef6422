// "Считать всё" against simulators and a real database file: what lands in the database,
// a device that fails, a line that fails, Cancel, and the summary's texts.
#include "operations/devicecommands.h"
#include "operations/opresult.h"
#include "operations/readallop.h"
#include "operations/readallreport.h"
#include "operations/readallwriter.h"
#include "operations/readarchhop.h"
#include "operations/readresults.h"
#include "operations/statusreport.h"
#include "operations/taskselection.h"
#include "qstringprint.h"
#include "simfixture.h"
#include "waitfor.h"

#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Half past noon: the newest whole hour a read asks for is 11:00.
const std::time_t kSimStart = QDateTime(QDate(2026, 3, 10), QTime(12, 30)).toSecsSinceEpoch();

// A database with two objects: a network on simulator A (models 1 and 5), a network on
// simulator B (model 1, and a device stored with the wrong serial number) and a network on
// a port nobody listens on. Every reachable device already has one stored hour, 25 hours
// back, so "Считать всё" has 24 new hours to read.
class ReadAllDb : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("all.sqlite"));
        ASSERT_TRUE(db.OpenDB(path));
        for (int s = 0; s < 2; ++s) {
            dkssim::SSimConfig config;
            config.clockStart = kSimStart;
            config.devices.push_back(SimOnTcp::Device(1, 1, s == 0 ? "A00001" : "B00001"));
            config.devices.push_back(SimOnTcp::Device(s == 0 ? 5 : 1, 2, s == 0 ? "A00002" : "B00002"));
            sims.push_back(std::make_unique<SimOnTcp>(config));
            ASSERT_TRUE(sims.back()->started);
        }
        uint16_t deadPort = 0;
        {
            dkssim::SSimConfig other;
            other.devices.push_back(SimOnTcp::Device(1, 1, "X00001"));
            SimOnTcp gone(other);
            deadPort = gone.sim.TcpPort();
        }
        CObjTreeStore store(db);
        const int obj1 = store.AddObj(QStringLiteral("Котельная"), QString());
        const int obj2 = store.AddObj(QStringLiteral("ЦТП"), QString());
        const int netA = store.AddNet(obj1, Net(QStringLiteral("Сеть A"), sims[0]->sim.TcpPort()));
        const int netB = store.AddNet(obj2, Net(QStringLiteral("Сеть B"), sims[1]->sim.TcpPort()));
        const int netDead = store.AddNet(obj2, Net(QStringLiteral("Сеть без связи"), deadPort));
        devA1 = store.AddDev(netA, QStringLiteral("A00001"), 1, 1);
        devA2 = store.AddDev(netA, QStringLiteral("A00002"), 5, 2);
        devB1 = store.AddDev(netB, QStringLiteral("B00001"), 1, 1);
        devB2 = store.AddDev(netB, QStringLiteral("WRONG2"), 1, 2);
        devDead = store.AddDev(netDead, QStringLiteral("X00001"), 1, 1);
        for (int id : {devA1, devA2, devB1})
            StoreOneOldHour(id);
        ASSERT_TRUE(db.LoadObjTasks(objects));
    }

    static _PARAM_NET_DEV Net(const QString& name, uint16_t port)
    {
        _PARAM_NET_DEV net;
        net.name = name;
        net.modbus_mode = 1;
        net.type_connect = CONNECT_TCPIP;
        net.tcpip.ip = QStringLiteral("127.0.0.1");
        net.tcpip.port = port;
        net.tcpip.del_open = 2000;
        net.tcpip.del_answ = 500;
        net.tcpip.del_bytes_max = 200;
        return net;
    }

    // The single archive read of one hour, stored as that command stores it.
    void StoreOneOldHour(int idDev)
    {
        CParamTaskIO task;
        ASSERT_TRUE(BuildTask(db, idDev, task));
        CReadArchHOp op(task, kSimStart - 25 * 3600, 1);
        COperationFrame frame;
        ASSERT_EQ(frame.Exec(op), OP_RESULT_OK);
        const SArchReadResult result = BuildArchReadResult(task.type_dev, frame.ReceivedData(), op.GetRecordsRead());
        ASSERT_EQ(result.outcome, EArchReadOutcome::Block);
        ASSERT_TRUE(StoreArchBlock(db, idDev, result.block));
    }

    long long Count(const QString& sql)
    {
        sqlite3* raw = nullptr;
        long long n = -1;
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(raw);
        return n;
    }

    long long CountOf(const char* table, int idDev)
    {
        return Count(QStringLiteral("SELECT count(*) FROM %1 WHERE id_dev = %2").arg(QLatin1String(table)).arg(idDev));
    }

    std::unique_ptr<CReadAllOp> MakeOp()
    {
        auto op = std::make_unique<CReadAllOp>(objects, DatabaseFilePath(db));
        op->SetClock([] { return static_cast<int64_t>(kSimStart); });
        return op;
    }

    QTemporaryDir dir;
    QString path;
    CPrgSQLiteDBDKS db;
    std::vector<std::unique_ptr<SimOnTcp>> sims;
    CArrayEx<_PARAM_IO_OBJ> objects;
    int devA1 = 0, devA2 = 0, devB1 = 0, devB2 = 0, devDead = 0;
};

}  // namespace

TEST_F(ReadAllDb, ReadsEveryDeviceAndStoresWhatTheSingleReadsStore)
{
    ASSERT_TRUE(sims[1]->sim.SetClockOffset(1, 3725));  // B1 runs 1 h 2 min 5 s ahead
    auto op = MakeOp();
    std::atomic<int> landed{0};
    op->SetStoredHandler([&](int, bool stored) { landed += stored ? 1 : 0; });
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(*op), OP_RESULT_OK);
    EXPECT_EQ(landed.load(), 3);
    EXPECT_EQ(frame.GetProgressPos(), 5);

    const CReadAllDevMap& devs = op->GetDevResults();
    for (int id : {devA1, devA2, devB1}) {
        ASSERT_TRUE(devs.count(id)) << id;
        EXPECT_TRUE(devs.at(id).done) << id << devs.at(id).error.toStdString();
        EXPECT_EQ(devs.at(id).hoursRead, 24u) << id;
        ASSERT_TRUE(devs.at(id).clockDeviation.has_value()) << id;
    }
    EXPECT_NEAR(static_cast<double>(*devs.at(devB1).clockDeviation), 3725.0, 60.0);
    EXPECT_LT(std::llabs(*devs.at(devA1).clockDeviation), 60);
    // The foreign device fails with the serial number check's text; its network goes on.
    ASSERT_TRUE(devs.count(devB2));
    EXPECT_FALSE(devs.at(devB2).done);
    EXPECT_FALSE(devs.at(devB2).error.isEmpty());
    // The dead line is reported once, on its network; its device was never read.
    EXPECT_EQ(op->GetNetResults().at(objects[1].networks[1].net.id_net_dev).opened, 0);
    EXPECT_FALSE(op->GetNetResults().at(objects[1].networks[1].net.id_net_dev).error.isEmpty());
    EXPECT_FALSE(devs.count(devDead));
    EXPECT_EQ(op->CountFailed(), 2);

    // In the database: one current values row each, the old hour plus 24, a settings set for
    // the models that keep one; nothing for the devices that failed.
    EXPECT_EQ(CountOf("t_rzk04_cur_val", devA1), 1);
    EXPECT_EQ(CountOf("t_rzk_cur_val", devA2), 1);
    EXPECT_EQ(CountOf("t_rzk04_cur_val", devB1), 1);
    EXPECT_EQ(CountOf("t_rzk04_arch_h", devA1), 25);
    EXPECT_EQ(CountOf("t_rzk05_arch_h", devA2), 25);
    EXPECT_EQ(CountOf("t_rzk04_arch_h", devB1), 25);
    EXPECT_EQ(CountOf("t_rzk04_param", devA1), 1);
    EXPECT_EQ(CountOf("t_rzk04_param", devB1), 1);
    for (int id : {devB2, devDead}) {
        EXPECT_EQ(CountOf("t_rzk04_cur_val", id), 0) << id;
        EXPECT_EQ(CountOf("t_rzk04_param", id), 0) << id;
    }

    // Ten minutes later a second run finds no new hour; the current values are read again.
    auto again = MakeOp();
    again->SetClock([] { return static_cast<int64_t>(kSimStart + 600); });
    COperationFrame frame2;
    ASSERT_EQ(frame2.Exec(*again), OP_RESULT_OK);
    EXPECT_EQ(again->GetDevResults().at(devA1).hoursRead, 0u);
    EXPECT_EQ(CountOf("t_rzk04_arch_h", devA1), 25);
    EXPECT_EQ(CountOf("t_rzk04_cur_val", devA1), 2);
}

TEST_F(ReadAllDb, SummaryShowsResultHoursAndClockPerDeviceInTreeOrder)
{
    ASSERT_TRUE(sims[1]->sim.SetClockOffset(1, 3725));
    auto op = MakeOp();
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(*op), OP_RESULT_OK);
    const QStringList lines = BuildReadAllReportLines(objects, op->GetNetResults(), op->GetDevResults());
    const QString report = JoinLogLines(lines);

    // Every row of a table is as wide as its frame.
    for (const QString& line : lines) {
        if (line.startsWith(QChar(0x2502)) || line.startsWith(QChar(0x250C)) || line.startsWith(QChar(0x251C))
            || line.startsWith(QChar(0x2514))) {
            EXPECT_EQ(line.size(), 111) << line.toStdString();
        }
    }

    EXPECT_EQ(lines.first(), QStringLiteral("Котельная"));
    EXPECT_LT(report.indexOf(QStringLiteral("Сеть A")), report.indexOf(QStringLiteral("ЦТП")));
    EXPECT_LT(report.indexOf(QStringLiteral("Сеть B")), report.indexOf(QStringLiteral("Сеть без связи")));
    EXPECT_EQ(report.count(QStringLiteral("выполнено")), 3);
    EXPECT_TRUE(report.contains(QStringLiteral("│ Не доступна     │")));
    EXPECT_TRUE(report.contains(QStringLiteral("+1ч. 2м.")));
    EXPECT_EQ(ReadAllResultText(op->GetDevResults(), devDead), QStringLiteral("не считан"));
    EXPECT_EQ(ReadAllResultText(op->GetDevResults(), devB2), op->GetDevResults().at(devB2).error);
    // The row of a read device: model, serial number, 24 hours.
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& l) { return l.contains(QStringLiteral("B00001")); });
    ASSERT_NE(row, lines.end());
    EXPECT_TRUE(row->contains(QStringLiteral("B00001 │     24 │ +1ч. 2м.")));
}

// Cancel once the first device has landed: the operation ends cancelled, and what landed
// stays in the database, each part whole.
TEST_F(ReadAllDb, CancelKeepsWhatWasRead)
{
    auto op = MakeOp();
    op->SetParallel(false);
    std::atomic<int> landedDev{0};
    op->SetStoredHandler([&](int idDev, bool) {
        int none = 0;
        landedDev.compare_exchange_strong(none, idDev);
    });
    COperationFrame frame;
    bool ended = false;
    frame.SetEndHandler([&](int) { ended = true; });
    frame.Start(*op);
    ASSERT_TRUE(WaitFor([&] { return landedDev.load() != 0 || ended; }));
    ASSERT_FALSE(ended);
    frame.Cancel();
    ASSERT_TRUE(ended);
    EXPECT_EQ(frame.GetResultCode(), OP_RESULT_CANCEL);

    const int first = landedDev.load();
    EXPECT_EQ(first, devA1);
    EXPECT_EQ(CountOf("t_rzk04_cur_val", first), 1);
    EXPECT_EQ(CountOf("t_rzk04_arch_h", first), 25);
    EXPECT_EQ(CountOf("t_rzk04_param", first), 1);
    // Network B was never started.
    EXPECT_EQ(CountOf("t_rzk04_cur_val", devB1), 0);
    EXPECT_EQ(CountOf("t_rzk04_arch_h", devB1), 1);
}

// The part of the tree a command works on: everything, one object, one network, one device.
TEST(TaskSelection, PicksTheWholeListAnObjectANetworkOrADevice)
{
    CArrayEx<_PARAM_IO_OBJ> all(2);
    all[0].id_obj_ctrl = 1;
    all[1].id_obj_ctrl = 2;
    for (int n = 0; n < 3; ++n) {
        _PARAM_IO_NET_DEVICE_GROUP group;
        group.net.id_net_dev = 10 + n;
        group.devices = {{1, 1, QStringLiteral("A"), 100 + 2 * n}, {2, 1, QStringLiteral("B"), 101 + 2 * n}};
        all[n == 0 ? 0 : 1].networks.push_back(group);
    }
    struct Case
    {
        int idObj, idNet, idDev;
        std::vector<int> devices;  // what is left, in order
    };
    const Case cases[] = {
        {0, 0, 0, {100, 101, 102, 103, 104, 105}},
        {2, 0, 0, {102, 103, 104, 105}},
        {0, 11, 0, {102, 103}},
        {0, 0, 105, {105}},
        {1, 11, 0, {}},  // the network is not of that object
        {9, 0, 0, {}},
        {0, 0, 999, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> left;
        for (const _PARAM_IO_OBJ& obj : SelectObjTasks(all, c.idObj, c.idNet, c.idDev)) {
            EXPECT_FALSE(obj.networks.empty());
            for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks) {
                EXPECT_FALSE(group.devices.empty());
                for (const _PARAM_IO_DEVICE& dev : group.devices)
                    left.push_back(dev.id_dev);
            }
        }
        EXPECT_EQ(left, c.devices) << c.idObj << ' ' << c.idNet << ' ' << c.idDev;
    }
}
