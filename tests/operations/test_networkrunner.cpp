// Networks worked side by side: line grouping, the status check's report in parallel and in
// sequence, a simulator that dies mid-run, Cancel, and two networks on one serial port.
#include "operations/checkstatdevop.h"
#include "operations/networkline.h"
#include "operations/networkrunner.h"
#include "operations/opresult.h"
#include "operations/statusreport.h"
#include "qstringprint.h"
#include "simfixture.h"
#include "waitfor.h"

#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

_PARAM_NET_DEV TcpNet(int id, const QString& name, uint16_t port)
{
    _PARAM_NET_DEV net;
    net.id_net_dev = id;
    net.name = name;
    net.type_connect = CONNECT_TCPIP;
    net.modbus_mode = 1;
    net.tcpip.ip = QStringLiteral("127.0.0.1");
    net.tcpip.port = port;
    net.tcpip.del_open = 3000;
    net.tcpip.del_answ = 500;
    net.tcpip.del_bytes_max = 200;
    return net;
}

// Counts how many networks are being worked at once.
class CConcurrencyProbe : public INetworkRunObserver
{
public:
    void OnNetworkStarted(int index) override
    {
        std::lock_guard lock(m_mutex);
        m_started.push_back(index);
        m_maxAtOnce = std::max(m_maxAtOnce, ++m_now);
    }
    void OnNetworkFinished(int /*index*/) override
    {
        std::lock_guard lock(m_mutex);
        --m_now;
    }
    int MaxAtOnce() const
    {
        std::lock_guard lock(m_mutex);
        return m_maxAtOnce;
    }
    std::vector<int> Started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_started;
    int m_now = 0;
    int m_maxAtOnce = 0;
};

// Three simulators of three devices each; what differs per device is what the report shows.
class ParallelStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int s = 0; s < 3; ++s) {
            dkssim::SSimConfig config;
            config.answerDelayMs = 20;
            for (int a = 1; a <= 3; ++a) {
                auto d = SimOnTcp::Device(a, a, "S" + std::to_string(s) + "000" + std::to_string(a));
                if (s == 1 && a == 1)
                    d.fixed["err_faul"] = 0x0101;
                config.devices.push_back(d);
            }
            sims.push_back(std::make_unique<SimOnTcp>(config));
            ASSERT_TRUE(sims.back()->started);
        }
        objects.resize(2);
        objects[0].id_obj_ctrl = 1;
        objects[0].name = QStringLiteral("Котельная №1");
        objects[1].id_obj_ctrl = 2;
        objects[1].name = QStringLiteral("Котельная №2");
        int idDev = 100;
        for (int s = 0; s < 3; ++s) {
            _PARAM_IO_NET_DEVICE_GROUP group;
            group.net = TcpNet(10 + s, QStringLiteral("Сеть %1").arg(s), sims[static_cast<size_t>(s)]->sim.TcpPort());
            for (int a = 1; a <= 3; ++a) {
                QString serial = QStringLiteral("S") + QString::number(s) + QStringLiteral("000") + QString::number(a);
                if (s == 2 && a == 3)
                    serial = QStringLiteral("WRONG3");  // answers, but is not the device stored
                group.devices.push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(a), serial, idDev++});
            }
            objects[s == 0 ? 0 : 1].networks.push_back(group);
        }
    }

    int RunCheck(CCheckStatDevOp& op, bool parallel)
    {
        op.SetEndPause(0);
        op.SetParallel(parallel);
        COperationFrame frame;
        return frame.Exec(op);
    }

    std::vector<std::unique_ptr<SimOnTcp>> sims;
    CArrayEx<_PARAM_IO_OBJ> objects;
};

}  // namespace

TEST(NetworkLine, KeysOfTheConnectionKinds)
{
    struct Case
    {
        int kind;
        int comNumber;
        int modemComNumber;
        QString ip;
        uint16_t port;
        QString key;
    };
    const Case cases[] = {
        {CONNECT_COM, 3, 7, QStringLiteral("10.0.0.1"), 502, QStringLiteral("COM3")},
        {CONNECT_MODEM, 3, 7, QStringLiteral("10.0.0.1"), 502, QStringLiteral("COM7")},
        {CONNECT_TCPIP, 3, 7, QStringLiteral(" Host.Local "), 502, QStringLiteral("host.local:502")},
        {CONNECT_NONE, 3, 7, QStringLiteral("10.0.0.1"), 502, QString()},
    };
    for (const Case& c : cases) {
        _PARAM_NET_DEV net;
        net.type_connect = c.kind;
        net.com.num_com = static_cast<uint8_t>(c.comNumber);
        net.modem.num_com = static_cast<uint8_t>(c.modemComNumber);
        net.tcpip.ip = c.ip;
        net.tcpip.port = c.port;
        EXPECT_EQ(NetworkLineKey(net), c.key) << c.kind;
    }
}

TEST(NetworkLine, NetworksOfOneLineShareAGroupInListOrder)
{
    struct Case
    {
        QStringList lines;
        std::vector<std::vector<int>> groups;
    };
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("a:1")}, {{0}, {1}, {2}}},
        {{QStringLiteral("COM1"), QStringLiteral("a:1"), QStringLiteral("COM1"), QStringLiteral("a:1"),
          QStringLiteral("COM1")},
         {{0, 2, 4}, {1, 3}}},
        // Networks without a line share nothing, not even with each other.
        {{QString(), QStringLiteral("COM1"), QString()}, {{0}, {1}, {2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNetworkRunner::GroupByLine(c.lines), c.groups) << c.lines.join(u',').toStdString();
}

TEST(NetworkLine, ParallelNetworksSettingDefaultsToOn)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    EXPECT_TRUE(ParallelNetworksSetting(settings));
    settings.setValue(QStringLiteral("Options/ParallelNetworks"), 0);
    EXPECT_FALSE(ParallelNetworksSetting(settings));
    settings.setValue(QStringLiteral("Options/ParallelNetworks"), 1);
    EXPECT_TRUE(ParallelNetworksSetting(settings));
}

// The report of a parallel check is the sequential one, byte for byte, and the parallel one
// did work several networks at once while the sequential one never did.
TEST_F(ParallelStatus, ReportEqualsTheSequentialOne)
{
    CConcurrencyProbe parallelProbe;
    CCheckStatDevOp parallel(objects);
    parallel.SetObserver(&parallelProbe);
    ASSERT_EQ(RunCheck(parallel, true), OP_RESULT_OK);
    CConcurrencyProbe sequentialProbe;
    CCheckStatDevOp sequential(objects);
    sequential.SetObserver(&sequentialProbe);
    ASSERT_EQ(RunCheck(sequential, false), OP_RESULT_OK);
    EXPECT_GE(parallelProbe.MaxAtOnce(), 2);
    EXPECT_EQ(sequentialProbe.MaxAtOnce(), 1);
    EXPECT_EQ(sequentialProbe.Started(), (std::vector<int>{0, 1, 2}));

    const QString parallelReport = JoinLogLines(BuildStatusReportLines(objects, parallel.GetNetResults(),
                                                                       parallel.GetDevResults()));
    const QString sequentialReport = JoinLogLines(BuildStatusReportLines(objects, sequential.GetNetResults(),
                                                                         sequential.GetDevResults()));
    EXPECT_EQ(parallelReport, sequentialReport);
    // The cases the report must show are there: a fault word and a foreign device.
    EXPECT_TRUE(parallelReport.contains(QStringLiteral("0x0101")));
    ASSERT_EQ(parallel.GetDevResults().size(), 9u);
    EXPECT_EQ(parallel.GetDevResults().at(108).answered, 0);
    EXPECT_FALSE(parallel.GetDevResults().at(108).error.isEmpty());
    for (int id : {100, 101, 102, 103, 104, 105, 106, 107})
        EXPECT_EQ(parallel.GetDevResults().at(id).answered, 1) << id;
}

// The runner itself: different lines at once when parallel, one at a time otherwise, and
// networks of one line never together.
TEST(NetworkRunner, WorksLinesSideBySideAndOneLineInOrder)
{
    const QStringList lines{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM1"),
                            QStringLiteral("COM3")};
    struct Case
    {
        bool parallel;
        int expectedMaxAtOnce;
    };
    for (const Case c : {Case{true, 3}, Case{false, 1}}) {
        COperationFrame frame;
        CNetworkRunner runner(frame);
        CConcurrencyProbe probe;
        runner.SetParallel(c.parallel);
        runner.SetObserver(&probe);
        std::atomic<int> onCom1{0};
        std::atomic<bool> com1Overlapped{false};
        std::atomic<int> arrived{0};
        runner.Run(lines, [&](CNetworkContext& ctx) {
            const bool com1 = lines[ctx.Index()] == QStringLiteral("COM1");
            if (com1 && ++onCom1 > 1)
                com1Overlapped = true;
            // In parallel, the first network of every line waits until all three lines are
            // under way, so the probe sees them together.
            ++arrived;
            if (c.parallel)
                WaitFor([&] { return arrived.load() >= 3; }, std::chrono::seconds(10));
            if (com1)
                --onCom1;
        });
        EXPECT_EQ(probe.MaxAtOnce(), c.expectedMaxAtOnce) << c.parallel;
        EXPECT_FALSE(com1Overlapped.load());
        EXPECT_EQ(probe.Started().size(), 4u);
        if (!c.parallel) {
            EXPECT_EQ(probe.Started(), (std::vector<int>{0, 1, 2, 3}));
        }
    }
}

// A simulator stopped while its network is being checked: that network's later devices
// report the failure, the other networks finish.
TEST_F(ParallelStatus, ASimulatorKilledMidRunFailsOnlyItsNetwork)
{
    CCheckStatDevOp op(objects);
    std::atomic<bool> stop{false};
    std::thread killer([&] {
        // The first device of network 1 has answered its three requests; the second's first
        // has arrived.
        if (WaitFor([&] { return stop.load() || sims[1]->sim.RequestCount() >= 4; }) && !stop.load())
            sims[1]->sim.Stop();
    });
    const int code = RunCheck(op, true);
    stop = true;
    killer.join();
    ASSERT_EQ(code, OP_RESULT_OK);
    const CCheckStatDevMap& devs = op.GetDevResults();
    ASSERT_EQ(devs.size(), 9u);
    EXPECT_EQ(devs.at(103).answered, 1);
    for (int id : {104, 105}) {
        EXPECT_EQ(devs.at(id).answered, 0) << id;
        EXPECT_FALSE(devs.at(id).error.isEmpty()) << id;
    }
    for (int id : {100, 101, 102, 106, 107})
        EXPECT_EQ(devs.at(id).answered, 1) << id;
    EXPECT_EQ(op.GetNetResults().at(11).opened, 1);
}

// Cancel reaches every network at its next exchange: the check ends cancelled long before
// silent devices would have used up their answer timeouts.
TEST_F(ParallelStatus, CancelStopsEveryNetwork)
{
    for (auto& group : objects[1].networks) {
        group.net.tcpip.del_answ = 5000;
        for (auto& dev : group.devices)
            dev.num_net = static_cast<uint8_t>(dev.num_net + 100);  // nobody answers there
    }
    CCheckStatDevOp op(objects);
    op.SetEndPause(0);
    COperationFrame frame;
    frame.SetCancelWait(std::chrono::seconds(3));
    bool ended = false;
    frame.SetEndHandler([&](int) { ended = true; });
    frame.Start(op);
    // Network 0 answers quickly; then cancel while the other two wait on silent devices.
    ASSERT_TRUE(WaitFor([&] { return sims[0]->sim.RequestCount() >= 9; }));
    // Cancelled, not refused: every worker let go within the cancel wait, shorter than one
    // answer timeout of the silent devices.
    EXPECT_EQ(frame.Cancel(), ECancelOutcome::Cancelled);
    EXPECT_TRUE(ended);
    EXPECT_EQ(frame.GetResultCode(), OP_RESULT_CANCEL);
}

// Two networks on one serial port: worked one after the other even in parallel, which the
// simulator's log shows as two unbroken runs of addresses.
TEST(NetworkRunner, TwoNetworksOnOnePortNeverOverlap)
{
    constexpr int kComPort = 201;
    dkssim::SSimConfig config;
    config.pty = true;
    config.verbose = true;
    for (int a = 1; a <= 4; ++a)
        config.devices.push_back(SimOnTcp::Device(1, a, "P0000" + std::to_string(a)));
    dkssim::CRegulatorSim sim;
    std::mutex logMutex;
    std::vector<int> addresses;
    sim.SetLogSink([&](const std::string& line) {
        // Requests are logged as "<- addr N fn ...".
        const std::string prefix = "<- addr ";
        if (line.rfind(prefix, 0) == 0) {
            std::lock_guard lock(logMutex);
            addresses.push_back(std::atoi(line.c_str() + prefix.size()));
        }
    });
    std::string error;
    ASSERT_TRUE(sim.Start(config, error)) << error;
    {
        QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
        settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(kComPort), QString::fromStdString(sim.PtyPath()));
        settings.sync();
    }

    CArrayEx<_PARAM_IO_OBJ> objects(1);
    objects[0].id_obj_ctrl = 1;
    objects[0].name = QStringLiteral("Объект");
    for (int n = 0; n < 2; ++n) {
        _PARAM_IO_NET_DEVICE_GROUP group;
        group.net.id_net_dev = 20 + n;
        group.net.name = QStringLiteral("Сеть на COM %1").arg(n);
        group.net.type_connect = CONNECT_COM;
        group.net.modbus_mode = 1;
        group.net.com.num_com = kComPort;
        group.net.com.baud = 115200;
        group.net.com.del_answ = 1000;
        group.net.com.del_bytes_max = 300;
        for (int a = 1 + 2 * n; a <= 2 + 2 * n; ++a)
            group.devices.push_back({static_cast<uint8_t>(a), 1, QStringLiteral("P0000%1").arg(a), 200 + a});
        objects[0].networks.push_back(group);
    }
    CCheckStatDevOp op(objects);
    op.SetEndPause(0);
    op.SetParallel(true);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK);
    sim.Stop();

    for (int id = 201; id <= 204; ++id)
        EXPECT_EQ(op.GetDevResults().at(id).answered, 1) << id;
    std::lock_guard lock(logMutex);
    ASSERT_FALSE(addresses.empty());
    // Every request of network 0 (addresses 1, 2) comes before every one of network 1.
    const auto firstOfSecond = std::find_if(addresses.begin(), addresses.end(), [](int a) { return a > 2; });
    ASSERT_NE(firstOfSecond, addresses.end());
    EXPECT_TRUE(std::all_of(firstOfSecond, addresses.end(), [](int a) { return a > 2; }));
    EXPECT_EQ(std::count_if(addresses.begin(), addresses.end(), [](int a) { return a <= 2; }), 6);
}
