/*
 * Drives the command-line tool over TCP against the device simulator for each device command:
 * reading current values, archive and settings; writing settings; clock correction; valve moves;
 * interruption by SIGINT; status reports; and argument checks. Most tests call StartSim and then
 * MakeDb, after which dev[m] names the stored device of model m; other tests first fill an
 * SSimConfig with faults or altered devices. The checks combine the tool's exit code and output
 * with the simulator's request counter and recorded state, so a test proves both what was shown
 * and what reached the device. The status test rebuilds the expected report by calling
 * BuildStatusReportLines with hand-built inputs and compares the result with the tool's output.
 */
#include "clitcpfixture.h"

#include "../operations/waitfor.h"
#include "sim/simdevice.h"
#include "sim/simserver.h"
#include "support/simregulator.h"

#include "device/modeltable.h"
#include "link/channeliotcpip.h"
#include "link/operationcontext.h"
#include "operations/statusreport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

namespace {

// For every model, the current values text shows the battery voltage and the serial, the JSON
// gives the model as type_dev, and an archive of 30 hours prints 31 lines, one more than the
// number of hours.
TEST_F(CliOnTcp, EveryModelReadsCurrentValuesArchiveAndParameters)
{
    StartSim();
    MakeDb();
    for (int m = 1; m <= 7; ++m) {
        const auto cur = cli.Run({QStringLiteral("read"), QStringLiteral("current"), dev[m]});
        ASSERT_EQ(cur.exitCode, 0) << m << cur.err.toStdString();
        EXPECT_TRUE(cur.out.contains(QStringLiteral("Напряжение батареи: "))) << cur.out.toStdString();
        EXPECT_TRUE(cur.out.contains(QStringLiteral("TCP00%1").arg(m)));

        const auto json = cli.Run({QStringLiteral("read"), QStringLiteral("current"), dev[m], QStringLiteral("--json")});
        ASSERT_EQ(json.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("type_dev")).toInt(), m);
        EXPECT_FALSE(o.value(QStringLiteral("values")).toArray().isEmpty());

        const auto arch = cli.Run({QStringLiteral("read"), QStringLiteral("archive"), dev[m], QStringLiteral("--hours"),
                                   QStringLiteral("30")});
        ASSERT_EQ(arch.exitCode, 0) << m << arch.err.toStdString();
        EXPECT_EQ(arch.out.trimmed().split(u'\n').size(), 31) << arch.out.toStdString();

        // A second read of the same span asks the same hours again; nothing is stored twice.
        const auto archAgain = cli.Run({QStringLiteral("read"), QStringLiteral("archive"), dev[m], QStringLiteral("--hours"),
                                        QStringLiteral("30")});
        ASSERT_EQ(archAgain.exitCode, 0);

        const auto params = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[m], QStringLiteral("--json")});
        ASSERT_EQ(params.exitCode, 0) << m << params.err.toStdString();
        const QJsonObject p = QJsonDocument::fromJson(params.out.toUtf8()).object();
        // Models 1 and 6 have four settings groups; the other models have three.
        EXPECT_EQ(p.value(QStringLiteral("groups")).toObject().size(), (m == 1 || m == 6) ? 4 : 3) << m;
    }
}

TEST_F(CliOnTcp, WritingAChangedSystemBGroupSendsOnlyThatGroup)
{
    StartSim();
    MakeDb();
    const QString d = dev[3];
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), d, QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject doc = QJsonDocument::fromJson(read.out.toUtf8()).object();
    QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
    QJsonObject sysB = groups.value(QStringLiteral("system_b")).toObject();
    QJsonArray fields = sysB.value(QStringLiteral("fields")).toArray();
    // changedAt stays -1 when system_b has no labelled two-byte field, and the ASSERT_GE below
    // then stops the test before any write.
    int changedAt = -1;
    int newValue = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QJsonObject f = fields[i].toObject();
        // Only the first field that has a label and a size of 2 is changed; the loop stops there.
        if (f.contains(QStringLiteral("label")) && f.value(QStringLiteral("size")).toInt() == 2) {
            // The mask keeps the value within a 16-bit word, so 65535 becomes 0 rather than 65536.
            newValue = (f.value(QStringLiteral("value")).toInt() + 1) & 0xFFFF;
            f.insert(QStringLiteral("value"), newValue);
            fields[i] = f;
            changedAt = f.value(QStringLiteral("offset")).toInt();
            break;
        }
    }
    ASSERT_GE(changedAt, 0);
    // QJsonObject and QJsonArray are values, so the edited field array, the group and the groups
    // object must each be put back into their parent before the change reaches doc.
    sysB.insert(QStringLiteral("fields"), fields);
    groups.insert(QStringLiteral("system_b"), sysB);
    doc.insert(QStringLiteral("groups"), groups);
    const QString file = WriteFile(QStringLiteral("params.json"), QJsonDocument(doc).toJson());
    ASSERT_FALSE(file.isEmpty());

    // Unchanged, the file writes nothing.
    const QString same = WriteFile(QStringLiteral("same.json"), read.out.toUtf8());
    ASSERT_FALSE(same.isEmpty());
    // Writing the unchanged file must leave the simulator's request count where it was: no traffic
    // at all, not even identification.
    const unsigned before = sim.RequestCount();
    const auto nothing = cli.Run({QStringLiteral("write"), QStringLiteral("params"), d, QStringLiteral("--from"), same});
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_TRUE(nothing.err.contains(QStringLiteral("nothing written")));
    EXPECT_EQ(sim.RequestCount(), before);

    // --yes lets the write go ahead without asking for confirmation.
    const auto write = cli.Run({QStringLiteral("write"), QStringLiteral("params"), d, QStringLiteral("--from"), file, QStringLiteral("--yes")});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    // The change is shown as the page shows the field, then what was written.
    const QStringList outLines = write.out.trimmed().split(u'\n');
    ASSERT_EQ(outLines.size(), 2) << write.out.toStdString();
    EXPECT_TRUE(outLines[0].startsWith(QStringLiteral("Контур B / Коэффициент управления, сек/°С: ")))
        << outLines[0].toStdString();
    EXPECT_EQ(outLines[1], QStringLiteral("written and read back: system_b"));
    // identification, serial number, the write of system B, its read back
    EXPECT_EQ(sim.RequestCount() - before, 4u);

    // Reading the settings again shows that only system_b changed: system_a and sensors compare
    // equal as JSON, and the field at changedAt holds newValue.
    const auto again = cli.Run({QStringLiteral("read"), QStringLiteral("params"), d, QStringLiteral("--json")});
    ASSERT_EQ(again.exitCode, 0);
    const QJsonObject g2 = QJsonDocument::fromJson(again.out.toUtf8()).object().value(QStringLiteral("groups")).toObject();
    const QJsonObject g1 = QJsonDocument::fromJson(read.out.toUtf8()).object().value(QStringLiteral("groups")).toObject();
    EXPECT_EQ(g2.value(QStringLiteral("system_a")), g1.value(QStringLiteral("system_a")));
    EXPECT_EQ(g2.value(QStringLiteral("sensors")), g1.value(QStringLiteral("sensors")));
    for (const QJsonValue& f : g2.value(QStringLiteral("system_b")).toObject().value(QStringLiteral("fields")).toArray()) {
        if (f.toObject().value(QStringLiteral("offset")).toInt() == changedAt) {
            EXPECT_EQ(f.toObject().value(QStringLiteral("value")).toInt(), newValue);
        }
    }
}

// The settings of a single-loop model read as their pages show them: values written through
// the JSON come back from the device as list items, scaled numbers and special texts, the
// weekly program as a grid.
TEST_F(CliOnTcp, SingleLoopSettingsReadAsThePagesShowThem)
{
    StartSim();
    MakeDb();
    const QString d = dev[1];
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), d, QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject doc = QJsonDocument::fromJson(read.out.toUtf8()).object();
    // The lambda only binds doc, so each edit below names just the group, the offset and the
    // value.
    const auto setField = [&](const QString& key, int offset, int value) { SetJsonField(doc, key, offset, value); };
    setField(QStringLiteral("loop"), 3, 3);        // "НИЖЕ"
    setField(QStringLiteral("loop"), 8, 36000);    // 3600, past a signed word once scaled
    setField(QStringLiteral("loop"), 24, 19200);   // "ГРАФ"
    setField(QStringLiteral("pumps"), 1, 3);       // "Н1/2"
    setField(QStringLiteral("pumps"), 12, 0);      // "ВЫКЛ"
    setField(QStringLiteral("week"), 2, 24);       // Monday, "Ниже 1": no switching
    const QString file = WriteFile(QStringLiteral("loop.json"), QJsonDocument(doc).toJson());
    ASSERT_FALSE(file.isEmpty());
    const auto write = cli.Run({QStringLiteral("write"), QStringLiteral("params"), d, QStringLiteral("--from"), file, QStringLiteral("--yes")});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();

    // Without --json the settings print as page text, with group titles indented by two blanks and
    // fields by four, so whole lines are compared.
    const auto text = cli.Run({QStringLiteral("read"), QStringLiteral("params"), d});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList lines = text.out.split(u'\n');
    for (const char* expected : {"    Режим работы: НИЖЕ", "    Темп опроса, мин: 3600",
                                 "    Нижний порог режима ограничения, °С: ГРАФ", "    Тип управления насосами: Н1/2",
                                 "    Время ограничения работы насоса, мин: ВЫКЛ", "  Графики:", "    Тип: Pt1000"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << text.out.toStdString();
    // The Monday row of the weekly grid is the line that starts with four blanks and the day's
    // short name; its third blank-separated token is expected to read ==.
    const auto monday = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("    ПН")); });
    ASSERT_NE(monday, lines.end()) << text.out.toStdString();
    EXPECT_EQ(monday->split(u' ', Qt::SkipEmptyParts).at(2), QStringLiteral("=="));
}

// A database held by another program cannot take what was read: the reading is shown, the
// command fails with a clear text, and once the lock is gone the same read is stored.
TEST_F(CliOnTcp, ReadsThatCannotBeStoredFailButStillShowTheValues)
{
    StartSim();
    MakeDb();
    const QString d = dev[1];
    // A second SQLite connection holding BEGIN IMMEDIATE keeps the write lock, so the tool can
    // still read the database but cannot store into it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(cli.DbPath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const QStringList reads[] = {{QStringLiteral("read"), QStringLiteral("current"), d},
                                 {QStringLiteral("read"), QStringLiteral("archive"), d, QStringLiteral("--hours"), QStringLiteral("3")},
                                 {QStringLiteral("read"), QStringLiteral("params"), d}};
    // Each read still talks to the device and prints what it got, and only then exits 1 with the
    // storing error.
    for (const QStringList& args : reads) {
        const auto r = cli.Run(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("refused to store"))) << r.err.toStdString();
        EXPECT_FALSE(r.out.trimmed().isEmpty()) << args.join(u' ').toStdString();
    }
    // ROLLBACK ends the transaction and frees the lock; once the connection is closed, the same
    // reads store their data and exit 0.
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (const QStringList& args : reads) {
        const auto r = cli.Run(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString() << r.err.toStdString();
    }
}

TEST_F(CliOnTcp, ClockCorrection)
{
    StartSim();
    MakeDb();
    const QString d = dev[2];
    // Within two seconds: nothing written (the two clocks tick apart by up to a second).
    ASSERT_TRUE(sim.SetClockOffset(2, -1));
    auto r = cli.Run({QStringLiteral("time"), QStringLiteral("sync"), d});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("nothing written"))) << r.out.toStdString();

    // Ten seconds behind, within the hour unless the hour is just beginning.
    const QTime now = QTime::currentTime();
    const int intoHour = now.minute() * 60 + now.second();
    // The shift keeps the device in the current hour: at 5 s into the hour +10 gives 15 s; from 31
    // s on, -10 is used, and it cannot cross back into the previous hour.
    const int shift = intoHour > 30 ? -10 : 10;
    ASSERT_TRUE(sim.SetClockOffset(2, shift));
    r = cli.Run({QStringLiteral("time"), QStringLiteral("sync"), d});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("clock corrected"))) << r.out.toStdString();
    // After the correction, the device clock must be within 2 s of the computer's clock.
    EXPECT_LE(std::llabs(static_cast<long long>(*sim.DeviceTime(2)) - QDateTime::currentSecsSinceEpoch()), 2);

    // 31 minutes behind.
    ASSERT_TRUE(sim.SetClockOffset(2, -1860));
    r = cli.Run({QStringLiteral("time"), QStringLiteral("sync"), d});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Разница во времени больше 30 минут: 1860 с."))
                || r.err.contains(QStringLiteral("Разница во времени больше 30 минут: 1861 с.")))
        << r.err.toStdString();

    // Across the hour: put the device just past the nearer hour boundary.
    ASSERT_TRUE(WaitFor([] {
        const QTime t = QTime::currentTime();
        const int s = t.minute() * 60 + t.second();
        // Waits until the time is more than 10 s away from the half hour, so the offset below
        // stays under 1795 s and fails the hour rule, not the 30-minute rule.
        return std::min(s, 3600 - s) < 1790;
    }, std::chrono::seconds(30)));
    const QTime t = QTime::currentTime();
    const int into = t.minute() * 60 + t.second();
    // The offset puts the device 5 s across the nearer hour boundary: at 600 s into the hour it is
    // -605, 5 s before that hour; at 3000 s it is +605, 5 s past the next hour.
    const int offset = into < 1800 ? -(into + 5) : (3600 - into + 5);
    ASSERT_TRUE(sim.SetClockOffset(2, offset));
    r = cli.Run({QStringLiteral("time"), QStringLiteral("sync"), d});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Корректировка возможна в пределах часа"))) << r.err.toStdString();

    // Full setting writes the computer's time.
    r = cli.Run({QStringLiteral("time"), QStringLiteral("set"), d});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_LE(std::llabs(static_cast<long long>(*sim.DeviceTime(2)) - QDateTime::currentSecsSinceEpoch()), 2);
    // --at takes a local date and time as yyyy-MM-dd HH:mm:ss, and the device clock is then
    // compared, within 2 s, with that moment read as local time.
    r = cli.Run({QStringLiteral("time"), QStringLiteral("set"), d, QStringLiteral("--at"), QStringLiteral("2031-02-03 04:05:06")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("clock set to 2031-02-03 04:05:06"));
    EXPECT_NEAR(static_cast<double>(*sim.DeviceTime(2)),
                static_cast<double>(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch()), 2.0);
}

TEST_F(CliOnTcp, ValveCommands)
{
    StartSim();
    MakeDb();
    // Closing by the full stroke of system A reaches the simulator as a command value of -1000.
    auto r = cli.Run({QStringLiteral("valve"), dev[1], QStringLiteral("--system"), QStringLiteral("A"), QStringLiteral("--percent"), QStringLiteral("-100")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("valve of system A: closing by 100 % of its full stroke sent"));
    auto cmd = sim.LastValveCommand(1);
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(cmd->value, -1000);
    EXPECT_EQ(cmd->system, 'A');

    r = cli.Run({QStringLiteral("valve"), dev[2], QStringLiteral("--system"), QStringLiteral("B"), QStringLiteral("--percent"), QStringLiteral("25.5")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("valve of system B: opening by 25.5 % of its full stroke sent"));
    cmd = sim.LastValveCommand(2);
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(cmd->system, 'B');
    EXPECT_GT(cmd->value, 0);

    // Without --system the valve of system A moves.
    r = cli.Run({QStringLiteral("valve"), dev[3], QStringLiteral("--percent"), QStringLiteral("10")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    cmd = sim.LastValveCommand(3);
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(cmd->system, 'A');

    // 150 %, 0 %, and system B on the model 1 device are each refused with exit 1 before any
    // request, so the request count stays unchanged.
    const unsigned before = sim.RequestCount();
    for (const QStringList& bad : {QStringList{QStringLiteral("--percent"), QStringLiteral("150")},
                                   QStringList{QStringLiteral("--percent"), QStringLiteral("0")},
                                   QStringList{QStringLiteral("--percent"), QStringLiteral("5"), QStringLiteral("--system"), QStringLiteral("B")}}) {
        r = cli.Run(QStringList{QStringLiteral("valve"), dev[1]} + bad);
        EXPECT_EQ(r.exitCode, 1) << bad.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    EXPECT_EQ(sim.RequestCount(), before);
}

TEST_F(CliOnTcp, CtrlCWhileAnAnswerIsAwaitedCancels)
{
    dkssim::SSimConfig config;
    for (int m = 1; m <= 7; ++m)
        config.devices.push_back(TcpRegulator(m, m, "TCP00" + std::to_string(m)));
    // Every current values request is answered only after 60 s, so the tool is still waiting when
    // the signal arrives.
    dkssim::SFault slow;
    slow.request = dkssim::EReqKind::CurData;
    slow.type = dkssim::EFaultType::Delay;
    slow.value = 60000;
    config.faults.push_back(slow);
    StartSim(config);
    // The network's own answer wait is also 60 s, so the tool's timeout cannot end the read before
    // SIGINT does.
    MakeDb({QStringLiteral("--answer-ms"), QStringLiteral("60000")});
    const unsigned before = sim.RequestCount();
    const auto r = cli.RunWith({QStringLiteral("read"), QStringLiteral("current"), dev[1]}, [&](qint64 pid) {
        // identification, serial number, then the current values request that gets no answer
        ASSERT_TRUE(WaitFor([&] { return sim.RequestCount() >= before + 3; }));
        ::kill(static_cast<pid_t>(pid), SIGINT);
    }, 20000);
    // Exit code 2 with the interruption text shows that SIGINT ended the wait, rather than the
    // delay or the answer timeout running out.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Прервано пользователем !"))) << r.err.toStdString();
}

TEST_F(CliOnTcp, NoEarlyEndWaitsForSilenceAsAConverterNeeds)
{
    // Every identification answer of device 3 has stray bytes right behind it.
    dkssim::SSimConfig config;
    for (int m = 1; m <= 7; ++m)
        config.devices.push_back(TcpRegulator(m, m, "TCP00" + std::to_string(m)));
    // The fault hits only address 3 and only identification requests, so every other device
    // answers cleanly.
    dkssim::SFault trailing;
    trailing.address = 3;
    trailing.request = dkssim::EReqKind::Id;
    trailing.type = dkssim::EFaultType::Trailing;
    trailing.value = 2;
    config.faults.push_back(trailing);
    StartSim(config);
    MakeDb();
    // Ended at its length the answer is whole; ended by silence the stray bytes spoil it.
    // (A run of the whole suite with the early end forced off has no early end to show.)
    if (qgetenv("DKS_RZK_ANSWER_ENDS_AT_LENGTH") != "0") {
        const auto early = cli.Run({QStringLiteral("read"), QStringLiteral("current"), dev[3]});
        EXPECT_EQ(early.exitCode, 0) << early.err.toStdString();
    }
    // --no-early-end is accepted both before the command and after its arguments; either way the
    // answer ends by silence, the stray bytes join it, and the CRC check fails with exit 1.
    for (const QStringList& args :
         {QStringList{QStringLiteral("--no-early-end"), QStringLiteral("read"), QStringLiteral("current"), dev[3]},
          QStringList{QStringLiteral("read"), QStringLiteral("current"), dev[3], QStringLiteral("--no-early-end")}}) {
        const auto silence = cli.Run(args);
        EXPECT_EQ(silence.exitCode, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(silence.err.contains(QStringLiteral("Неверная CRC принятого пакета."))) << silence.err.toStdString();
    }
}

TEST_F(CliOnTcp, DeviceCommandsRefuseBadArguments)
{
    StartSim();
    MakeDb();
    // These are two files the JSON parse must reject: a valid array where an object is needed, and
    // an object cut off partway.
    const QString arrayJson = WriteFile(QStringLiteral("array.json"), "[1, 2]");
    const QString brokenJson = WriteFile(QStringLiteral("broken.json"), "{\"type_dev\": 3,");
    ASSERT_FALSE(arrayJson.isEmpty() || brokenJson.isEmpty());
    const struct
    {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"read", "current", "999"}, "no device id 999"},
        {{"read", "current", "abc"}, "not a valid device id"},
        {{"read", "current"}, "expected one device id"},
        {{"read", "archive", dev[1], "--hours", "0"}, "--hours"},
        {{"read", "archive", dev[1], "--to", "yesterday"}, "--to"},
        {{"read", "archive", dev[1], "--bogus"}, "unknown option --bogus"},
        {{"write", "params", dev[1]}, "--from"},
        {{"write", "params", dev[1], "--from", "/nonexistent/params.json"}, "cannot read"},
        {{"write", "params", dev[1], "--from", arrayJson}, "holds no JSON object"},
        {{"write", "params", dev[1], "--from", brokenJson}, "is not valid JSON"},
        {{"time", "set", dev[1], "--at", "2026-13-01 00:00:00"}, "--at"},
        {{"valve", dev[7], "--percent", "10"}, "no valve control"},
    };
    // No case may reach the device: the request count must be the same after all twelve.
    const unsigned before = sim.RequestCount();
    for (const auto& c : cases) {
        const auto r = cli.Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_EQ(sim.RequestCount(), before);
}

TEST_F(CliOnTcp, DeletingADeviceWithStoredDataAsksFirst)
{
    StartSim();
    MakeDb();
    cli.Ok({"device", "rm", dev[7]});  // nothing stored: no question
    // Reading current values stores data for device 6, so removing it now needs confirmation.
    cli.Ok({"read", "current", dev[6]});
    // Without --yes, the removal is refused with exit 1 and a warning, and the device stays in the
    // tree.
    const auto r = cli.Run({"device", "rm", dev[6]});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Удаление устройства приведёт к удалению всех принадлежащих ему данных!")) << r.err.toStdString();
    EXPECT_TRUE(cli.Ok({"tree"}).contains("TCP006"));
    cli.Ok({"device", "rm", dev[6], "--yes"});
    const QString after = cli.Ok({"tree"});
    // After removal with --yes, neither removed device appears in the tree.
    EXPECT_FALSE(after.contains("TCP007"));
    EXPECT_FALSE(after.contains("TCP006"));
}

}  // namespace

namespace {

// The text the TCP/IP connection leaves when nobody listens on a port.
QString RefusedText(uint16_t port, uint16_t delOpen)
{
    // Opens a real channel with its own context, so the expected text is whatever the channel
    // itself reports for a refused connection with the given del_open.
    COperationContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    CChannelParamTCPIP p;
    p.ip = QStringLiteral("127.0.0.1");
    p.port = port;
    p.del_open = delOpen;
    conn.SetParam(p);
    // Opening must fail; a failure here counts against whichever test calls this function.
    EXPECT_FALSE(conn.Open());
    return ctx.GetLastErrorText();
}

TEST_F(CliOnTcp, StatusReportOverTwoNetworksOfWhichOneCannotBeOpened)
{
    dkssim::SSimConfig config;
    // err_faul fixed to 0x0101 makes device 1 report that state word.
    auto faulty = TcpRegulator(1, 1, "STA001");
    faulty.fixed["err_faul"] = 0x0101;
    config.devices.push_back(faulty);
    config.devices.push_back(TcpRegulator(2, 2, "STA002"));
    StartSim(config);

    uint16_t deadPort = 0;
    {
        // A second simulator is started only to obtain a port and is stopped at once, leaving that
        // port with no listener.
        dkssim::CRegulatorSim gone;
        dkssim::SSimConfig c;
        c.devices.push_back(TcpRegulator(1, 1, "GONE01"));
        c.tcp = true;
        std::string error;
        ASSERT_TRUE(gone.Start(c, error)) << error;
        deadPort = gone.TcpPort();
        gone.Stop();
    }

    cli.Ok({QStringLiteral("db"), QStringLiteral("init")});
    const QString o = cli.Ok({QStringLiteral("object"), QStringLiteral("add"), QStringLiteral("Котельная №1")});
    // The dead network's open time of 2000 ms is the same value RefusedText is given below.
    const QString deadNet = cli.Ok({QStringLiteral("network"), QStringLiteral("add"), o, QStringLiteral("--name"), QStringLiteral("Сеть без связи"),
                                    QStringLiteral("--kind"), QStringLiteral("tcp"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
                                    QStringLiteral("--tcp-port"), QString::number(deadPort), QStringLiteral("--open-ms"), QStringLiteral("2000")});
    const QString liveNet = cli.Ok({QStringLiteral("network"), QStringLiteral("add"), o, QStringLiteral("--name"), QStringLiteral("Сеть TCP"),
                                    QStringLiteral("--kind"), QStringLiteral("tcp"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
                                    QStringLiteral("--tcp-port"), QString::number(sim.TcpPort())});
    // d0 sits on the dead network; d1 matches the simulator's STA001; d2 is stored as STA0X2 while
    // the simulator at address 2 answers STA002.
    const QString d0 = cli.Ok({QStringLiteral("device"), QStringLiteral("add"), deadNet, QStringLiteral("--serial"), QStringLiteral("STA009"), QStringLiteral("--model"), QStringLiteral("3")});
    const QString d1 = cli.Ok({QStringLiteral("device"), QStringLiteral("add"), liveNet, QStringLiteral("--serial"), QStringLiteral("STA001"), QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--address"), QStringLiteral("1")});
    const QString d2 = cli.Ok({QStringLiteral("device"), QStringLiteral("add"), liveNet, QStringLiteral("--serial"), QStringLiteral("STA0X2"), QStringLiteral("--model"), QStringLiteral("2"), QStringLiteral("--address"), QStringLiteral("2")});

    // Two devices that did not answer and one that reports a fault: the check ran, exit code 3.
    const auto r = cli.Run({QStringLiteral("status")});
    ASSERT_EQ(r.exitCode, 3) << r.err.toStdString();

    // The same report built from what each device must have answered.
    CArrayEx<_PARAM_IO_OBJ> objs(1);
    // The expected input mirrors the database: one object holding the dead network with d0, then
    // the live network with d1 and d2, in that order.
    objs[0].id_obj_ctrl = o.toInt();
    objs[0].name = QStringLiteral("Котельная №1");
    _PARAM_IO_NET_DEVICE_GROUP n0;
    n0.net.id_net_dev = deadNet.toInt();
    n0.net.name = QStringLiteral("Сеть без связи");
    n0.devices = {{1, 3, QStringLiteral("STA009"), d0.toInt()}};
    _PARAM_IO_NET_DEVICE_GROUP n1;
    n1.net.id_net_dev = liveNet.toInt();
    n1.net.name = QStringLiteral("Сеть TCP");
    n1.devices = {{1, 1, QStringLiteral("STA001"), d1.toInt()}, {2, 2, QStringLiteral("STA0X2"), d2.toInt()}};
    objs[0].networks = {n0, n1};
    // The dead network carries the refusal text and a zero flag; the live one carries a flag of 1
    // and no error.
    CCheckStatNetMap nets{{n0.net.id_net_dev, {0, RefusedText(deadPort, 2000)}}, {n1.net.id_net_dev, {1, QString()}}};
    COperationContext mismatch;
    // CheckSerNum leaves in mismatch the error text for a stored serial of STA0X2 against an
    // answered STA002, which d2's entry and the JSON check below both use.
    CheckSerNum(&mismatch, QStringLiteral("STA0X2"), QStringLiteral("STA002"));
    CCheckStatDevMap devs{
        {d0.toInt(), {QStringLiteral("RZK-04M-32"), QStringLiteral("STA009"), 0, QString(), 0}},
        {d1.toInt(), {QString::fromLatin1(dkssim::ModelIdText(1)).trimmed(), QStringLiteral("STA001"), 1, QString(), 0x0101}},
        {d2.toInt(), {QString::fromLatin1(dkssim::ModelIdText(2)).trimmed(), QStringLiteral("STA0X2"), 0, mismatch.GetLastErrorText(), 0}},
    };
    // Any CRLF from joining the lines is turned into LF to match stdout, which is expected to hold
    // exactly the title, a blank line, the report and a final newline.
    QString expected = JoinLogLines(BuildStatusReportLines(objs, nets, devs));
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(r.out, QStringLiteral("Отчёт о состоянии приборов\n\n") + expected + u'\n') << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("│ Не доступна     │")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("│  0x0101│ Отказ критическая неисправность")));

    // The same results as JSON, by object, network and device.
    const auto j = cli.Run({QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_EQ(j.exitCode, 3) << j.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(j.out.toUtf8()).object();
    // faulty counts d0, d1 and d2; the networks come in stored order, the dead one first.
    EXPECT_EQ(doc.value(QStringLiteral("faulty")).toInt(), 3);
    const QJsonArray networks =
        doc.value(QStringLiteral("objects")).toArray().at(0).toObject().value(QStringLiteral("networks")).toArray();
    ASSERT_EQ(networks.size(), 2);
    const QJsonObject dead = networks[0].toObject();
    EXPECT_EQ(dead.value(QStringLiteral("name")).toString(), QStringLiteral("Сеть без связи"));
    // The defaults of toBool(true) and toBool(false) are chosen so that a missing key fails the
    // check instead of passing it.
    EXPECT_FALSE(dead.value(QStringLiteral("reachable")).toBool(true));
    EXPECT_EQ(dead.value(QStringLiteral("error")).toString(), RefusedText(deadPort, 2000));
    const QJsonObject live = networks[1].toObject();
    EXPECT_TRUE(live.value(QStringLiteral("reachable")).toBool(false));
    const QJsonArray liveDevices = live.value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(liveDevices.size(), 2);
    const QJsonObject faultyDev = liveDevices[0].toObject();
    EXPECT_EQ(faultyDev.value(QStringLiteral("id")).toInt(), d1.toInt());
    EXPECT_TRUE(faultyDev.value(QStringLiteral("answered")).toBool(false));
    EXPECT_EQ(faultyDev.value(QStringLiteral("state")).toInt(), 0x0101);
    EXPECT_EQ(faultyDev.value(QStringLiteral("faults")).toArray().at(0).toString(), QStringLiteral("Отказ критическая неисправность"));
    EXPECT_FALSE(faultyDev.value(QStringLiteral("in_order")).toBool(true));
    const QJsonObject mismatched = liveDevices[1].toObject();
    EXPECT_FALSE(mismatched.value(QStringLiteral("answered")).toBool(true));
    EXPECT_EQ(mismatched.value(QStringLiteral("error")).toString(), mismatch.GetLastErrorText());
}

TEST_F(CliOnTcp, StatusOfDevicesThatAreAllInOrderExitsWithZero)
{
    StartSim();
    MakeDb();
    const auto r = cli.Run({QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    // With all seven simulated devices answering and none faulty, status exits 0; the default of
    // toInt(-1) makes a missing faulty key fail.
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("faulty")).toInt(-1), 0);
}

}  // namespace

// The sensor groups of the two-system models read as their pages show them, field by field, and
// a field written through the JSON comes back as its page text.
TEST_F(CliOnTcp, TwoSystemSensorGroupsReadAsLabelledFields)
{
    StartSim();
    MakeDb();
    struct Case
    {
        int model;
        std::vector<const char*> lines;
    };
    // Each case lists the page lines expected in one model's sensors section; models 1 and 6 have
    // no case here.
    const Case cases[] = {
        {2, {"    D1: Размыкание", "    Тип: Pt1000", "    P1: 1,0 МПа", "    P2: 1,0 МПа", "    Смещение Т6: 0.00"}},
        {3, {"    Схема входа: 1", "    D6: Размыкание", "    Тип: Pt1000", "    Т1: 0.00"}},
        {4, {"    Схема входа: 1", "    P1: 1,0 МПа", "    P2: 1,0 МПа", "    Смещение Т1: 0.00"}},
        {5, {"    Схема входа: 1", "    Тнв при ошибке T2: -10", "    Смещение Т3: 0.00"}},
        {7, {"    Схема входа: 1", "    D3: Размыкание", "    Т6: 0.00"}},
    };
    for (const Case& c : cases) {
        const auto text = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[c.model]});
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        // Only the text between the [sensors] and [system_a] headings is checked, so matching
        // lines in other groups do not count.
        const QString sensors = text.out.section(QStringLiteral("[sensors]"), 1).section(QStringLiteral("[system_a]"), 0, 0);
        const QStringList lines = sensors.split(u'\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("  Настройки датчиков:"))) << sensors.toStdString();
        for (const char* expected : c.lines)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << c.model << " " << expected << "\n"
                                                                      << sensors.toStdString();
        // No line of raw bytes is left.
        for (const QString& line : lines)
            EXPECT_FALSE(line.trimmed().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{16,}$"))))
                << line.toStdString();
    }

    // T1 of model 4 written as 1.50 reads back so; D2 closes.
    const QString d = dev[4];
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), d, QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject doc = QJsonDocument::fromJson(read.out.toUtf8()).object();
    QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
    QJsonObject sens = groups.value(QStringLiteral("sensors")).toObject();
    QJsonArray fields = sens.value(QStringLiteral("fields")).toArray();
    // Offset 16 gets 150 and offset 7 gets 2; every field is put back into the array, changed or
    // not.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QJsonObject f = fields[i].toObject();
        const int offset = f.value(QStringLiteral("offset")).toInt();
        if (offset == 16)
            f.insert(QStringLiteral("value"), 150);
        if (offset == 7)
            f.insert(QStringLiteral("value"), 2);
        fields[i] = f;
    }
    sens.insert(QStringLiteral("fields"), fields);
    groups.insert(QStringLiteral("sensors"), sens);
    doc.insert(QStringLiteral("groups"), groups);
    const QString file = WriteFile(QStringLiteral("sens.json"), QJsonDocument(doc).toJson());
    ASSERT_FALSE(file.isEmpty());
    const auto write = cli.Run({QStringLiteral("write"), QStringLiteral("params"), d, QStringLiteral("--from"), file, QStringLiteral("--yes")});
    ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
    const auto text = cli.Run({QStringLiteral("read"), QStringLiteral("params"), d});
    ASSERT_EQ(text.exitCode, 0);
    const QStringList lines = text.out.split(u'\n');
    // The written 150 reads back as 1.50, and D1 is checked to show that only D2 changed.
    EXPECT_TRUE(lines.contains(QStringLiteral("    Смещение Т1: 1.50"))) << text.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    D2: Замыкание"))) << text.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("    D1: Размыкание"))) << text.out.toStdString();
}
