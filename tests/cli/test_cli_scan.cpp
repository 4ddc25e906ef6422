/*
 * Runs the tool's ping and scan commands against the device simulator over TCP and checks their
 * text, JSON and exit codes. CliScan adds three helpers: a setup of one object and one empty
 * network for scans that must start with no stored devices, a count of device lines in the tree
 * output, and a polling wait used to interrupt a running scan at a known point. Each test calls
 * StartSim before building the database, because the stored network takes the simulator's current
 * port.
 */
#include "clitcpfixture.h"

#include <QJsonDocument>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

class CliScan : public CliOnTcp
{
protected:
    // An object and an empty TCP/IP network on the simulator's port.
    void MakeEmptyNet()
    {
        // ASSERT_TRUE in a void helper returns only from the helper, so a failed tool check leaves
        // obj and net unassigned here and the calling test carries on until its own checks fail.
        ASSERT_TRUE(cli.IsValid());
        cli.Ok({QStringLiteral("db"), QStringLiteral("init")});
        // The output of each add command is the new id, which obj and net keep for the commands
        // that follow.
        obj = cli.Ok({QStringLiteral("object"), QStringLiteral("add"), QStringLiteral("Котельная")});
        net = cli.Ok({QStringLiteral("network"), QStringLiteral("add"), obj, QStringLiteral("--kind"), QStringLiteral("tcp"),
                      QStringLiteral("--ip"), QStringLiteral("127.0.0.1"), QStringLiteral("--tcp-port"),
                      QString::number(sim.TcpPort()), QStringLiteral("--answer-ms"), QStringLiteral("300")});
    }

    // Device lines of "tree" are the ones indented by four blanks.
    int DevicesInTree() { return static_cast<int>(cli.Ok({QStringLiteral("tree")}).count(QStringLiteral("\n    ["))); }

    // Polls the condition every 2 ms for up to 20 s and returns false once the deadline has
    // passed; a condition that is already true returns at once without sleeping.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// With the seven devices MakeDb stores, ping prints one line per device plus a closing verdict
// line, eight in all, and exits 0 when every device answered.
TEST_F(CliScan, PingExitsThreeWhenADeviceDoesNotAnswer)
{
    StartSim();
    MakeDb();
    auto r = cli.Run({QStringLiteral("ping"), net});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("001 RZK-04M-03 № TCP001: 3/3 answers, "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("read RZK-04M-03 № TCP001"))) << lines[0].toStdString();
    EXPECT_EQ(lines[7], QStringLiteral("Связь в порядке: ответили все приборы сети (7 из 7)."));

    // The simulator has no device at address 30, so this stored device can never answer and the
    // next ping must exit 3.
    cli.Ok({QStringLiteral("device"), QStringLiteral("add"), net, QStringLiteral("--serial"), QStringLiteral("ABSENT"),
            QStringLiteral("--model"), QStringLiteral("2"), QStringLiteral("--address"), QStringLiteral("30")});
    r = cli.Run({QStringLiteral("ping"), net, QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 3) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_TRUE(doc.value(QStringLiteral("opened")).toBool());
    const QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(devices.size(), 8);
    int answered = 0;
    for (const QJsonValue& d : devices)
        answered += d.toObject().value(QStringLiteral("answered")).toBool() ? 1 : 0;
    EXPECT_EQ(answered, 7);
    // The device added last is expected as the eighth entry, with an address of 30, no answers and
    // the no-answer error text.
    const QJsonObject absent = devices[7].toObject();
    EXPECT_EQ(absent.value(QStringLiteral("address")).toInt(), 30);
    EXPECT_EQ(absent.value(QStringLiteral("answers")).toInt(), 0);
    EXPECT_EQ(absent.value(QStringLiteral("error")).toString(), QStringLiteral("Нет ответа от прибора..."));
    EXPECT_EQ(doc.value(QStringLiteral("verdict")).toString(), QStringLiteral("Ответили не все приборы сети: 7 из 8."));
}

TEST_F(CliScan, PingOfALineThatCannotBeOpenedExitsThree)
{
    StartSim();
    MakeDb();
    // Stopping the simulator after the database is built leaves the stored port with no listener,
    // so the line cannot be opened; this also exits 3, and the reason goes to stdout.
    sim.Stop();
    const auto r = cli.Run({QStringLiteral("ping"), net});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Соединение не установлено: "))) << r.out.toStdString();
}

TEST_F(CliScan, ScanListsExactlyTheDevicesPresent)
{
    dkssim::SSimConfig config;
    // The model is address % 7 + 1: address 3 gives model 4, 9 gives model 3 and 12 gives model 6,
    // with serials SCN03, SCN09 and SCN012.
    for (const int address : {3, 9, 12})
        config.devices.push_back(TcpRegulator(address % 7 + 1, address, "SCN0" + std::to_string(address)));
    StartSim(config);
    MakeEmptyNet();
    // Addresses 2 to 14 inclusive make 13 probes; only three answer, so stdout holds three lines
    // in address order while the count of found and asked goes to stderr.
    auto r = cli.Run({QStringLiteral("scan"), net, QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"),
                      QStringLiteral("14"), QStringLiteral("--timeout"), QStringLiteral("100")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("003 RZK-05M-32 SCN03"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("009 RZK-04M-32 SCN09"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("012 RZK-04P-03 SCN012"))) << lines[2].toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" ms RTU"))) << line.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("3 device(s) found, 13 address(es) asked"))) << r.err.toStdString();

    // A range of one address makes exactly one probe, and the JSON gives the found device's serial
    // and its framing mode.
    r = cli.Run({QStringLiteral("scan"), net, QStringLiteral("--from"), QStringLiteral("9"), QStringLiteral("--to"),
                 QStringLiteral("9"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray found = doc.value(QStringLiteral("found")).toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toObject().value(QStringLiteral("ser_num")).toString(), QStringLiteral("SCN09"));
    EXPECT_EQ(found[0].toObject().value(QStringLiteral("mode")).toString(), QStringLiteral("rtu"));
    EXPECT_EQ(doc.value(QStringLiteral("probes")).toInt(), 1);
    EXPECT_EQ(DevicesInTree(), 0);  // without --add nothing is stored
}

TEST_F(CliScan, AddStoresNewDevicesSkipsPresentOnesAndRefusesClashes)
{
    dkssim::SSimConfig config;
    // Seven devices at addresses 1 to 7 match those MakeDb stores; NEW008 and NEW009 are new to
    // the database.
    for (int m = 1; m <= 7; ++m)
        config.devices.push_back(TcpRegulator(m, m, "TCP00" + std::to_string(m)));
    config.devices.push_back(TcpRegulator(3, 8, "NEW008"));
    config.devices.push_back(TcpRegulator(4, 9, "NEW009"));
    StartSim(config);
    MakeDb();
    // The database holds another device at address 9: the found one clashes with it.
    cli.Ok({QStringLiteral("device"), QStringLiteral("add"), net, QStringLiteral("--serial"), QStringLiteral("OLD009"),
            QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--address"), QStringLiteral("9")});
    // Scanning up to address 10 finds nine devices: the seven already stored are skipped, NEW008
    // is added, and NEW009 is refused because OLD009 holds address 9; that single refusal is
    // enough to make the exit code 1.
    const auto r = cli.Run({QStringLiteral("scan"), net, QStringLiteral("--to"), QStringLiteral("10"),
                            QStringLiteral("--timeout"), QStringLiteral("100"), QStringLiteral("--add")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 9) << r.out.toStdString();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(": in the network already, skipped"))) << lines[i].toStdString();
    EXPECT_TRUE(lines[7].contains(QStringLiteral(": added as device id "))) << lines[7].toStdString();
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral(": not added: Устройство этого типа с таким серийным номером уже есть "
                                                 "в базе данных, или сетевой адрес уже занят в этой сети приборов.")))
        << lines[8].toStdString();
    // The seven original devices, OLD009 and NEW008 make nine device lines.
    EXPECT_EQ(DevicesInTree(), 9);
    EXPECT_TRUE(cli.Ok({QStringLiteral("tree")}).contains(QStringLiteral("RZK-04M-32 008 № NEW008")));
}

TEST_F(CliScan, CancelledScanAddsNothing)
{
    StartSim();
    MakeEmptyNet();
    const unsigned before = sim.RequestCount();
    const auto r = cli.RunWith({QStringLiteral("scan"), net, QStringLiteral("--timeout"), QStringLiteral("100"),
                                QStringLiteral("--add")},
                               [&](qint64 pid) {
                                   // address 1 answered (identification, serial number), address 2 asked
                                   ASSERT_TRUE(WaitFor([&] { return sim.RequestCount() >= before + 3; }));
                                   ::kill(static_cast<pid_t>(pid), SIGINT);
                               },
                               20000);
    // SIGINT during a scan with --add ends with exit code 2 and nothing on stdout, and no device
    // is stored, not even address 1, which had already answered before the signal.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Прервано пользователем !"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(DevicesInTree(), 0);
}

TEST_F(CliScan, WrongArgumentsAreRefused)
{
    StartSim();
    MakeEmptyNet();
    // Each argument list must be refused with exit 1 and a reason on stderr: a start address of 0,
    // a start above the end, a negative timeout, an unknown option, an unknown network id, and
    // ping without a network.
    const QStringList bad[] = {
        {QStringLiteral("scan"), net, QStringLiteral("--from"), QStringLiteral("0")},
        {QStringLiteral("scan"), net, QStringLiteral("--from"), QStringLiteral("20"), QStringLiteral("--to"), QStringLiteral("10")},
        {QStringLiteral("scan"), net, QStringLiteral("--timeout"), QStringLiteral("-5")},
        {QStringLiteral("scan"), net, QStringLiteral("--sweep")},
        {QStringLiteral("scan"), QStringLiteral("999")},
        {QStringLiteral("ping")},
    };
    for (const QStringList& args : bad) {
        const auto r = cli.Run(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(u' ').toStdString();
    }
}

}  // namespace
