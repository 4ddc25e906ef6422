/*
 * Tests the simulator's command-line parser and the built program. Parse resets the output and the
 * error before each call, so an earlier parse never leaks into the next. The parse tests check
 * demo defaults, device, fault and timing options, rejected inputs that must each leave an error
 * text, and scenario files whose lines are options without the leading dashes. The last test
 * starts the executable named by DKS_SIM_EXE and checks its help text, its ready report and its
 * exit on SIGTERM.
 */
#include "sim/simoptions.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using dkssim::SCommandLine;

namespace {

bool Parse(std::vector<std::string> args, SCommandLine& out, std::string& error)
{
    out = SCommandLine{};
    error.clear();
    return dkssim::ParseCommandLine(args, out, error);
}

TEST(SimOptions, DemoServesEveryModelOnTheDefaultPort)
{
    SCommandLine cmd;
    std::string error;
    ASSERT_TRUE(Parse({"--demo"}, cmd, error)) << error;
    ASSERT_EQ(cmd.config.devices.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(cmd.config.devices[i].model, i + 1);
        EXPECT_EQ(cmd.config.devices[i].address, i + 1);
    }
    EXPECT_TRUE(cmd.config.tcp);
    EXPECT_EQ(cmd.config.tcpPort, 10001);
    EXPECT_EQ(cmd.config.tcpHost, "127.0.0.1");

    // Adding --pty turns the default TCP port off; the --set for 2 lands on devices[1], the demo
    // device at address 2.
    ASSERT_TRUE(Parse({"--demo", "--pty", "/tmp/x", "--modem", "--set", "2:err=0x0101"}, cmd, error)) << error;
    EXPECT_FALSE(cmd.config.tcp) << "a pty alone replaces the default TCP port";
    EXPECT_EQ(cmd.config.devices[1].fixed.at("err"), 0x0101);
}

TEST(SimOptions, DevicesFaultsAndTiming)
{
    SCommandLine cmd;
    std::string error;
    // Port 0 is accepted for TCP. drop=3 sets after to 3 with times defaulting to 1,
    // exception=4,times=2 sets value 4, and --line-parity even is stored as 2.
    ASSERT_TRUE(Parse({"--device", "model=5,address=12,serial=AB1234,kindb=0,history=48,last=5", "--tcp",
                       "127.0.0.1:0", "--ascii", "--fault", "address=12,request=arch,drop=3", "--fault",
                       "request=cur,exception=4,times=2", "--answer-delay", "20", "--byte-gap", "3", "--baud",
                       "9600", "--seconds", "5", "--clock", "2025-01-02 03:04:05", "--speed", "60", "--line-speed",
                       "19200", "--line-parity", "even"},
                      cmd, error))
        << error;
    const auto& d = cmd.config.devices.at(0);
    EXPECT_EQ(d.model, 5);
    EXPECT_EQ(d.address, 12);
    EXPECT_EQ(d.serial, "AB1234");
    EXPECT_EQ(d.kindB, 0);
    EXPECT_EQ(d.historyHours, 48);
    EXPECT_EQ(d.lastRecord, 5);
    EXPECT_TRUE(cmd.config.ascii);
    ASSERT_EQ(cmd.config.faults.size(), 2u);
    EXPECT_EQ(cmd.config.faults[0].type, dkssim::EFaultType::Drop);
    EXPECT_EQ(cmd.config.faults[0].after, 3);
    EXPECT_EQ(cmd.config.faults[0].times, 1);
    EXPECT_EQ(cmd.config.faults[1].value, 4);
    EXPECT_EQ(cmd.config.faults[1].times, 2);
    EXPECT_EQ(cmd.config.baud, 9600);
    EXPECT_EQ(cmd.config.lineBaud, 19200);
    EXPECT_EQ(cmd.config.lineParity, 2);
    EXPECT_EQ(cmd.seconds, 5);
    EXPECT_EQ(cmd.config.clockSpeed, 60.0);
    // clockStart is a local time_t, so it is checked through localtime_r instead of against a
    // fixed number that would depend on the time zone.
    std::tm lt{};
    localtime_r(&cmd.config.clockStart, &lt);
    EXPECT_EQ(lt.tm_hour, 3);
    EXPECT_EQ(lt.tm_sec, 5);
}

TEST(SimOptions, MistakesAreNamed)
{
    // Each line has one mistake: model 8, no model, a seven-character serial, an unknown device
    // key, a device with neither address nor port, a port with no device, an unknown fault action,
    // an unknown request name, an unknown field, --modem without --pty, a non-numeric baud, a zero
    // line speed, an unknown parity, an unknown option, and an option missing its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--device", "model=8,address=1", "--tcp", "127.0.0.1:0"},
        {"--device", "address=1", "--tcp", "127.0.0.1:0"},
        {"--device", "model=1,serial=1234567", "--tcp", "127.0.0.1:0"},
        {"--device", "model=1,colour=red", "--tcp", "127.0.0.1:0"},
        {"--device", "model=1"},
        {"--tcp", "127.0.0.1:0"},
        {"--demo", "--fault", "address=1,explode"},
        {"--demo", "--fault", "request=nothing,noanswer"},
        {"--demo", "--set", "1:no_field=3"},
        {"--demo", "--modem"},
        {"--demo", "--baud", "fast"},
        {"--demo", "--line-speed", "0"},
        {"--demo", "--line-parity", "mark"},
        {"--demo", "--frobnicate"},
        {"--demo", "--seconds"},
    };
    for (const auto& args : bad) {
        SCommandLine cmd;
        std::string error;
        // args.back() identifies the failing case in the message.
        EXPECT_FALSE(Parse(args, cmd, error)) << args.back();
        EXPECT_FALSE(error.empty()) << args.back();
    }
}

TEST(SimOptions, ScenarioFileAddsOptions)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("scenario.txt").toStdString();
    // Comment lines and leading spaces are allowed, and set and fault refer to the file's own
    // devices by address: err lands on the device at address 3.
    std::ofstream(path) << "# two regulators, one of them broken\n"
                           "device model=2,address=3,serial=S1\n"
                           "  device model=7,address=4\n"
                           "set 3:err=1\n"
                           "fault address=4,request=id,noanswer\n"
                           "tcp 127.0.0.1:0\n";
    SCommandLine cmd;
    std::string error;
    // --verbose on the command line combines with the options from the file.
    ASSERT_TRUE(Parse({"--scenario", path, "--verbose"}, cmd, error)) << error;
    ASSERT_EQ(cmd.config.devices.size(), 2u);
    EXPECT_EQ(cmd.config.devices[0].fixed.at("err"), 1);
    ASSERT_EQ(cmd.config.faults.size(), 1u);
    EXPECT_EQ(cmd.config.faults[0].type, dkssim::EFaultType::NoAnswer);
    EXPECT_TRUE(cmd.config.verbose);
    // A missing scenario file makes the parse fail.
    EXPECT_FALSE(Parse({"--scenario", dir.filePath("missing").toStdString()}, cmd, error));
}

// The program itself: prints what it serves, stops on SIGTERM.
TEST(SimProgram, StartsReportsAndStopsOnSigterm)
{
    const QString exe = QStringLiteral(DKS_SIM_EXE);
    QProcess help;
    help.start(exe, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QString helpText = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* option : {"--device", "--tcp", "--pty", "--modem", "--ascii", "--seconds", "--demo",
                               "--verbose", "--fault", "--state", "--baud", "--byte-gap", "--answer-delay",
                               "--line-speed", "--line-parity"})
        EXPECT_TRUE(helpText.contains(QLatin1String(option))) << option;

    QProcess sim;
    sim.start(exe, {QStringLiteral("--demo"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(sim.waitForStarted(30000));
    QByteArray out;
    // Output is gathered until the ready line appears or a read wait times out; the check after
    // the loop tells which happened.
    while (!out.contains("ready\n") && sim.waitForReadyRead(30000))
        out += sim.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("address 7: RZK-04M-36 (model 7), serial DEMO07")) << out.toStdString();
    // With port 0 the port is chosen at run time, so only the host part of the reported address is
    // checked.
    EXPECT_TRUE(out.contains("tcp: 127.0.0.1:")) << out.toStdString();
    sim.terminate();  // SIGTERM
    ASSERT_TRUE(sim.waitForFinished(30000));
    // A normal exit with code 0 and a stopped line show the program handled SIGTERM instead of
    // being killed by it.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAllStandardOutput().contains("stopped"));
}

}  // namespace
