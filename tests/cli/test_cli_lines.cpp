#include "clirunner.h"

#include "../operations/waitfor.h"
#include "sim/simserver.h"
#include "support/simregulator.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

dkssim::SDeviceSpec LineRegulator(int model)
{
    return SimRegulator(model, model, "LIN00" + std::to_string(model));
}

// The seven models behind a pseudo-terminal (optionally with a modem in front), reached as
// COM7 through the port map of the runner's own settings file.
class CliOnSerialLine : public testing::Test
{
protected:
    void Start(bool modem, int dialDelayMs = 300)
    {
        dkssim::SSimConfig config;
        for (int m = 1; m <= 7; ++m)
            config.devices.push_back(LineRegulator(m));
        config.pty = true;
        config.modem = modem;
        config.modemConfig.dialDelayMs = dialDelayMs;
        config.modemConfig.guardMs = 200;
        sim.SetLogSink([this](const std::string& line) {
            if (line.find("modem: dialling") != std::string::npos)
                ++dials;
        });
        std::string error;
        ASSERT_TRUE(sim.Start(config, error)) << error;
        cli.MapSerialPort(7, QString::fromStdString(sim.PtyPath()));
        cli.Ok({"db", "init"});
        const QString obj = cli.Ok({"object", "add", "Объект"});
        // A short inter-byte timeout: every answer ends when the line has been silent that long.
        QStringList netArgs{"network", "add", obj, "--port", "7", "--repeats", "1", "--byte-ms", "100"};
        if (modem)
            netArgs << "--kind" << "modem" << "--phone" << "5550101" << "--baud" << "38400";
        else
            netArgs << "--kind" << "com" << "--baud" << "115200";
        net = cli.Ok(netArgs);
        for (int m = 1; m <= 7; ++m)
            dev[m] = cli.Ok({"device", "add", net, "--serial", QStringLiteral("LIN00%1").arg(m), "--model",
                             QString::number(m), "--address", QString::number(m)});
    }

    void TearDown() override { sim.Stop(); }

    dkssim::CRegulatorSim sim;
    CCliRunner cli;
    QString net;
    QString dev[8];
    std::atomic<int> dials{0};
};

TEST_F(CliOnSerialLine, EveryModelOverASerialPortOfThePortMap)
{
    Start(false);
    for (int m = 1; m <= 7; ++m) {
        const auto cur = cli.Run({"read", "current", dev[m]});
        ASSERT_EQ(cur.exitCode, 0) << m << cur.err.toStdString();
        EXPECT_TRUE(cur.out.contains(QStringLiteral("LIN00%1").arg(m)));
        const auto params = cli.Run({"read", "params", dev[m], "--json"});
        ASSERT_EQ(params.exitCode, 0) << m << params.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(params.out.toUtf8()).object().value("type_dev").toInt(), m);
    }
    // The whole archive of a model 3 device: 1920 hours, proposed when nothing is stored.
    const auto full = cli.Run({"read", "archive", dev[3]});
    ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
    EXPECT_EQ(full.out.trimmed().split('\n').size(), 1921);
    // Now only the hours after the newest stored one are proposed.
    const auto next = cli.Run({"read", "archive", dev[3], "--json"});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
}

TEST_F(CliOnSerialLine, AnUnmappedPortFailsWithTheConnectionsText)
{
    Start(false);
    cli.Ok({"network", "set", net, "--port", "9"});
    const auto r = cli.Run({"read", "current", dev[1]});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.trimmed().isEmpty());
}

TEST_F(CliOnSerialLine, EveryModelThroughTheModem)
{
    Start(true);
    for (int m = 1; m <= 7; ++m) {
        const auto cur = cli.Run({"read", "current", dev[m]});
        ASSERT_EQ(cur.exitCode, 0) << m << cur.err.toStdString();
        EXPECT_TRUE(cur.out.contains(QStringLiteral("LIN00%1").arg(m)));
    }
    const auto params = cli.Run({"read", "params", dev[2]});
    ASSERT_EQ(params.exitCode, 0) << params.err.toStdString();

    // Over a modem the archive goes 4 records per request: the 896 records of a model 1
    // device take 224 archive requests.
    const unsigned before = sim.RequestCount();
    const auto arch = cli.Run({"read", "archive", dev[1]});
    ASSERT_EQ(arch.exitCode, 0) << arch.err.toStdString();
    EXPECT_EQ(arch.out.trimmed().split('\n').size(), 897);
    // Identification, serial number, clock, last record number, clock, then the archive:
    // at most 4 records per request means at least 224 requests (a repeat adds one).
    EXPECT_GE(sim.RequestCount() - before, 5u + 224u);
}

TEST_F(CliOnSerialLine, CtrlCDuringTheModemDialIsIgnored)
{
    Start(true, 3000);
    const int before = dials.load();
    const auto r = cli.RunWith({"read", "current", dev[4]}, [&](qint64 pid) {
        // The dial takes 3 s; Ctrl+C while it runs must change nothing.
        ASSERT_TRUE(WaitFor([&] { return dials.load() > before; }));
        ::kill(static_cast<pid_t>(pid), SIGINT);
    }, 60000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("LIN004"));
    EXPECT_FALSE(r.err.contains("Прервано пользователем !"));
    // The user learns once that the key did nothing.
    EXPECT_EQ(r.err.count("Ctrl+C is ignored while the modem dials or hangs up"), 1) << r.err.toStdString();
}

}  // namespace

namespace {

// Templates made with openpyxl by the export tests' own fixture script.
QString MakeTemplates(const QString& dir)
{
    QProcess p;
    // Debian's interpreter carries python3-openpyxl; a python3 earlier on PATH may not.
    p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {QStringLiteral(DKS_SOURCE_DIR "/tests/export/fixtures/make_templates.py"), dir});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    QFile list(QDir(dir).filePath("list.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return "list.txt";
    list.write("RZK-04M|partial04|xlsx|xlsx|Частичный\r\nRZK-04M|rzk04|xlsx|xlsx|Полный\r\n");
    return QString();
}

TEST(CliExport, StoredArchiveIntoATemplate)
{
    dkssim::CRegulatorSim sim;
    dkssim::SSimConfig config;
    config.devices.push_back(LineRegulator(1));
    config.tcp = true;
    std::string error;
    ASSERT_TRUE(sim.Start(config, error)) << error;
    CCliRunner cli;
    const QString templates = cli.FilePath("templates");
    QDir().mkpath(templates);
    ASSERT_EQ(MakeTemplates(templates), QString());
    cli.Ok({"db", "init"});
    const QString obj = cli.Ok({"object", "add", "Объект"});
    const QString net = cli.Ok({"network", "add", obj, "--kind", "tcp", "--ip", "127.0.0.1", "--tcp-port",
                                QString::number(sim.TcpPort())});
    const QString dev = cli.Ok({"device", "add", net, "--serial", "LIN001", "--model", "1"});

    auto r = cli.Run({"export", dev, "--templates", templates});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("read archive")) << r.err.toStdString();

    cli.Ok({"read", "archive", dev, "--hours", "12"});
    const QString out = cli.FilePath("report.xlsx");
    r = cli.Run({"export", dev, "--templates", templates, "--report", "2", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), out);
    EXPECT_GT(QFile(out).size(), 0);

    // The report number is the user's, counted from 1, in the refusal too.
    r = cli.Run({"export", dev, "--templates", templates, "--report", "3", "--out", cli.FilePath("x.xlsx")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--report 3: list.txt has 2 report(s) for RZK-04M-03, numbered 1 to 2")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(cli.FilePath("x.xlsx")));

    // A refused export leaves the report written before as it was.
    QFile report(out);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray before = report.readAll();
    report.close();
    ASSERT_TRUE(QFile::remove(QDir(templates).filePath("rzk04.xlsx")));
    r = cli.Run({"export", dev, "--templates", templates, "--report", "2", "--out", out});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), before);
    sim.Stop();
}

}  // namespace
