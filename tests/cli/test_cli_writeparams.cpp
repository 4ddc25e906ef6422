// "write params": a file never puts wrong settings into a regulator or the database.
#include "clitcpfixture.h"

#include "../operations/waitfor.h"
#include "sim/simdevice.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <functional>

namespace {

QJsonObject ParseJson(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The single whole number a query of the test's database gives, or -1.
int QueryInt(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

int CountRows(const QString& dbPath, const char* table)
{
    return QueryInt(dbPath, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
}

void RemoveGroup(QJsonObject& doc, const QString& key)
{
    QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
    groups.remove(key);
    doc.insert(QStringLiteral("groups"), groups);
}

void ReplaceInGroup(QJsonObject& doc, const QString& key, const QString& name, const QJsonValue& value)
{
    QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
    QJsonObject g = groups.value(key).toObject();
    g.insert(name, value);
    groups.insert(key, g);
    doc.insert(QStringLiteral("groups"), groups);
}

// Every file below is refused before anything is sent, with the reason and its place.
TEST_F(CliOnTcp, WriteParamsRefusesBadFilesAndSendsNothing)
{
    StartSim();
    MakeDb();
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[1], QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QJsonObject good = ParseJson(read.out);
    const int paramRows = CountRows(cli.DbPath(), "t_rzk04_param");

    struct SCase
    {
        const char* what;
        std::function<void(QJsonObject&)> edit;
        QStringList says;  // on stderr, each
    } cases[] = {
        {"a mode outside its list and a temperature outside its range",
         [](QJsonObject& d) {
             SetJsonField(d, QStringLiteral("loop"), 3, 200);
             SetJsonField(d, QStringLiteral("loop"), 16, 65000);
         },
         {QStringLiteral("loop, Контур, \"Режим работы\": 200; allowed: 0 \"СТОП\", 1 \"АВТО\", 2 \"НОРМ\", 3 \"НИЖЕ\""),
          QStringLiteral("loop, Контур, \"Нормальная температура, °С\": -5.36 (65000 in the field); allowed: 15..90"),
          QStringLiteral("2 value(s) outside what the parameter pages allow; nothing was written")}},
        {"a switching hour past 24",
         [](QJsonObject& d) { SetJsonField(d, QStringLiteral("week"), 4, 30); },
         {QStringLiteral("week, Недельная программа, \"ПН Норма 2\": 30; allowed: 0..23 or 24 (==)")}},
        {"a check box that is neither 0 nor 1",
         [](QJsonObject& d) { SetJsonField(d, QStringLiteral("pumps"), 9, 7); },
         {QStringLiteral("pumps, Насосы, \"Режим АВР\": 7; allowed: 0 or 1")}},
        {"a group missing", [](QJsonObject& d) { RemoveGroup(d, QStringLiteral("week")); },
         {QStringLiteral("groups.week: missing; the file must hold every group of RZK-04M-03")}},
        {"fields that are no array",
         [](QJsonObject& d) { ReplaceInGroup(d, QStringLiteral("loop"), QStringLiteral("fields"), QStringLiteral("notarray")); },
         {QStringLiteral("groups.loop.fields: must be an array of fields")}},
        {"groups that are an array", [](QJsonObject& d) { d.insert(QStringLiteral("groups"), QJsonArray()); },
         {QStringLiteral("groups: must be an object of groups by name")}},
        {"a field that is no object",
         [](QJsonObject& d) { ReplaceInGroup(d, QStringLiteral("pumps"), QStringLiteral("fields"), QJsonArray{5}); },
         {QStringLiteral("groups.pumps.fields[0]: must be an object")}},
        {"a field given twice",
         [](QJsonObject& d) {
             const QJsonObject f{{QStringLiteral("offset"), 3}, {QStringLiteral("value"), 1}};
             ReplaceInGroup(d, QStringLiteral("loop"), QStringLiteral("fields"), QJsonArray{f, f});
         },
         {QStringLiteral("groups.loop.fields[1]: offset 3 was given already in fields[0]")}},
        {"a changed byte that is no setting",
         [](QJsonObject& d) { SetJsonField(d, QStringLiteral("loop"), 0, 5); },
         {QStringLiteral("groups.loop: the value at offset 0 is no setting")}},
        {"a changed check word",
         [](QJsonObject& d) { SetJsonField(d, QStringLiteral("pumps"), 28, 1); },
         {QStringLiteral("groups.pumps: the value at offset 28 is no setting")}},
        {"a file of another device", [](QJsonObject& d) { d.insert(QStringLiteral("device"), 99); },
         {QStringLiteral("was read from device 99, not from device"), QStringLiteral("use --copy")}},
        {"a file that does not say its device", [](QJsonObject& d) { d.remove(QStringLiteral("device")); },
         {QStringLiteral("does not say which device it was read from")}},
        {"a file of another regulator under the same id",
         [](QJsonObject& d) { d.insert(QStringLiteral("ser_num"), QStringLiteral("OTHER1")); },
         {QStringLiteral("was read from the regulator № OTHER1, device")}},
    };
    const unsigned before = sim.RequestCount();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject doc = good;
        c.edit(doc);
        const QString file = WriteFile(QStringLiteral("bad.json"), QJsonDocument(doc).toJson());
        ASSERT_FALSE(file.isEmpty());
        const auto r = cli.Run({QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), file});
        EXPECT_EQ(r.exitCode, 1);
        for (const QString& says : c.says)
            EXPECT_TRUE(r.err.contains(says)) << says.toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // A key given twice, which a JSON reader would quietly resolve to one of its values.
    QByteArray twice = QJsonDocument(good).toJson(QJsonDocument::Compact);
    twice.replace("\"type_dev\":1", "\"type_dev\":1,\"type_dev\":1");
    const QString twiceFile = WriteFile(QStringLiteral("twice.json"), twice);
    const auto r = cli.Run({QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), twiceFile});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("type_dev, line 1: the key stands twice in its object"))) << r.err.toStdString();

    EXPECT_EQ(sim.RequestCount(), before);
    EXPECT_EQ(CountRows(cli.DbPath(), "t_rzk04_param"), paramRows);
}

// Without a terminal nobody could answer the question, so the listed changes go out only with
// --yes; then the set read before and the set read back are both kept in the history.
TEST_F(CliOnTcp, WriteParamsNeedsYesWithoutATerminalAndKeepsBothSets)
{
    StartSim();
    MakeDb();
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[1], QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QString hist = QStringLiteral("SELECT COUNT(*) FROM t_dev_param_hist WHERE id_dev = %1 AND source = %2");
    EXPECT_EQ(QueryInt(cli.DbPath(), hist.arg(dev[1]).arg(0)), 1) << "a read is kept";
    QJsonObject doc = ParseJson(read.out);
    SetJsonField(doc, QStringLiteral("loop"), 3, 3);      // "НИЖЕ"
    SetJsonField(doc, QStringLiteral("pumps"), 1, 2);
    const QString file = WriteFile(QStringLiteral("two.json"), QJsonDocument(doc).toJson());

    unsigned before = sim.RequestCount();
    const auto refused = cli.Run({QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("without a terminal \"write params\" needs --yes"))) << refused.err.toStdString();
    EXPECT_EQ(sim.RequestCount(), before) << "nothing sent";
    const QStringList listed = refused.out.trimmed().split(u'\n');
    ASSERT_EQ(listed.size(), 2) << refused.out.toStdString();
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("Контур / Режим работы: "))) << listed[0].toStdString();
    EXPECT_TRUE(listed[0].endsWith(QStringLiteral(" → НИЖЕ"))) << listed[0].toStdString();
    EXPECT_TRUE(listed[1].startsWith(QStringLiteral("Насосы / "))) << listed[1].toStdString();

    const auto written = cli.Run(
        {QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), file, QStringLiteral("--yes")});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(written.out.trimmed().split(u'\n').mid(0, 2), listed);
    // The set read before the write is the read of the file (kept once), the read back a set of its own.
    EXPECT_EQ(QueryInt(cli.DbPath(), hist.arg(dev[1]).arg(0)), 1);
    EXPECT_EQ(QueryInt(cli.DbPath(), hist.arg(dev[1]).arg(1)), 1);
}

// On a terminal the tool asks before it sends: "y" writes, anything else sends nothing.
TEST_F(CliOnTcp, WriteParamsAsksOnATerminal)
{
    StartSim();
    MakeDb();
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[1], QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject doc = ParseJson(read.out);
    SetJsonField(doc, QStringLiteral("pumps"), 1, 2);
    const QString file = WriteFile(QStringLiteral("pumps.json"), QJsonDocument(doc).toJson());
    const struct
    {
        const char* typed;
        int exitCode;
        bool sent;
    } cases[] = {{"n\n", 2, false}, {"\n", 2, false}, {"y\n", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const unsigned before = sim.RequestCount();
        const auto r = cli.RunOnTerminal({QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), file},
                                         QByteArray(c.typed));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("write these changes into device %1? [y/N]").arg(dev[1]))) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Насосы / "))) << r.out.toStdString();
        EXPECT_EQ(sim.RequestCount() > before, c.sent);
        EXPECT_EQ(r.out.contains(QStringLiteral("written and read back: pumps")), c.sent) << r.out.toStdString();
    }
}

// Settings of one regulator copied to its twin: the twin's groups are read first, only what
// differs is written, and the database holds the twin's own settings afterwards.
TEST_F(CliOnTcp, CopyToATwinWritesWhatDiffersAndStoresTheTwinsOwnSettings)
{
    dkssim::SSimConfig config;
    for (int m = 1; m <= 7; ++m)
        config.devices.push_back(TcpRegulator(m, m, "TCP00" + std::to_string(m)));
    config.devices.push_back(TcpRegulator(1, 8, "TWIN01"));
    StartSim(config);
    MakeDb();
    const QString twin = cli.Ok({QStringLiteral("device"), QStringLiteral("add"), net, QStringLiteral("--serial"),
                                 QStringLiteral("TWIN01"), QStringLiteral("--model"), QStringLiteral("1"),
                                 QStringLiteral("--address"), QStringLiteral("8")});
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[1], QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject doc = ParseJson(read.out);
    // The mode of the loop becomes another item of its list.
    static const char16_t* const kModes[] = {u"СТОП", u"АВТО", u"НОРМ", u"НИЖЕ"};
    int mode = -1;
    for (const QJsonValue& f : doc.value(QStringLiteral("groups")).toObject().value(QStringLiteral("loop")).toObject().value(QStringLiteral("fields")).toArray())
        if (f.toObject().value(QStringLiteral("offset")).toInt() == 3)
            mode = f.toObject().value(QStringLiteral("value")).toInt();
    ASSERT_TRUE(mode >= 0 && mode <= 3);
    const int newMode = (mode + 1) % 4;
    SetJsonField(doc, QStringLiteral("loop"), 3, newMode);
    const QString file = WriteFile(QStringLiteral("first.json"), QJsonDocument(doc).toJson());

    // Without --copy the twin refuses the first one's file.
    unsigned before = sim.RequestCount();
    const auto refused = cli.Run({QStringLiteral("write"), QStringLiteral("params"), twin, QStringLiteral("--from"), file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(sim.RequestCount(), before);

    before = sim.RequestCount();
    const auto copy = cli.Run(
        {QStringLiteral("write"), QStringLiteral("params"), twin, QStringLiteral("--from"), file, QStringLiteral("--copy"), QStringLiteral("--yes")});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    const QStringList lines = copy.out.trimmed().split(u'\n');
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Контур / Режим работы: %1 → %2")
                                      .arg(QString::fromUtf16(kModes[mode]), QString::fromUtf16(kModes[newMode])),
                                  QStringLiteral("written and read back: loop")}))
        << copy.out.toStdString();
    // Identification and serial number, the four groups read; then identification, serial
    // number, the loop written and read back.
    EXPECT_EQ(sim.RequestCount() - before, 6u + 4u);

    const auto twinNow = cli.Run({QStringLiteral("read"), QStringLiteral("params"), twin, QStringLiteral("--json")});
    ASSERT_EQ(twinNow.exitCode, 0);
    const QJsonObject twinDoc = ParseJson(twinNow.out);
    EXPECT_EQ(twinDoc.value(QStringLiteral("ser_num")).toString(), QStringLiteral("TWIN01"));
    const QJsonObject loop = twinDoc.value(QStringLiteral("groups")).toObject().value(QStringLiteral("loop")).toObject();
    for (const QJsonValue& f : loop.value(QStringLiteral("fields")).toArray()) {
        if (f.toObject().value(QStringLiteral("offset")).toInt() == 3) {
            EXPECT_EQ(f.toObject().value(QStringLiteral("text")).toString(), QString::fromUtf16(kModes[newMode]));
        }
    }
    // The stored set of the twin (its newest) is its own, with the mode written.
    const QString newestMode = QStringLiteral(
        "SELECT c.moc FROM t_rzk04_param_cont c JOIN t_rzk04_param p ON p.id_param = c.id_param "
        "WHERE p.id_dev = %1 ORDER BY p.id_param DESC LIMIT 1").arg(twin);
    EXPECT_EQ(QueryInt(cli.DbPath(), newestMode), newMode);

    // Copied once more, nothing differs and nothing is written.
    before = sim.RequestCount();
    const auto again = cli.Run(
        {QStringLiteral("write"), QStringLiteral("params"), twin, QStringLiteral("--from"), file, QStringLiteral("--copy"), QStringLiteral("--yes")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("already holds these settings; nothing written"))) << again.err.toStdString();
    EXPECT_EQ(sim.RequestCount() - before, 6u);
}

// A simulator whose second request of a kind gets no timely answer, and a database whose
// network waits long for answers: Ctrl+C then meets a request in flight.
class CliCancelled : public CliOnTcp
{
protected:
    void StartWithSecondRequestStalled(dkssim::EReqKind kind)
    {
        dkssim::SSimConfig config;
        for (int m = 1; m <= 7; ++m)
            config.devices.push_back(TcpRegulator(m, m, "TCP00" + std::to_string(m)));
        dkssim::SFault slow;
        slow.request = kind;
        slow.type = dkssim::EFaultType::Delay;
        slow.value = 60000;
        slow.after = 1;
        config.faults.push_back(slow);
        StartSim(config);
        MakeDb({QStringLiteral("--answer-ms"), QStringLiteral("60000")});
    }

    // Runs the tool and presses Ctrl+C once `requests` more requests reached the simulator.
    CCliRunner::SResult RunAndCancelAfter(const QStringList& args, unsigned requests)
    {
        const unsigned before = sim.RequestCount();
        return cli.RunWith(args, [&](qint64 pid) {
            ASSERT_TRUE(WaitFor([&] { return sim.RequestCount() >= before + requests; }));
            ::kill(static_cast<pid_t>(pid), SIGINT);
        }, 30000);
    }
};

// Ctrl+C in the middle of an archive read: the command ends as cancelled and the database gets
// none of the records that had come.
TEST_F(CliCancelled, ArchiveReadStoresNothing)
{
    StartWithSecondRequestStalled(dkssim::EReqKind::Archive);
    // identification, serial number, clock, record number, clock, the first archive request,
    // the second one left waiting
    const auto r = RunAndCancelAfter({QStringLiteral("read"), QStringLiteral("archive"), dev[1], QStringLiteral("--hours"),
                                      QStringLiteral("30")},
                                     7);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Прервано пользователем !"))) << r.err.toStdString();
    EXPECT_EQ(CountRows(cli.DbPath(), "t_rzk04_arch_h"), 0);
}

// Ctrl+C between two group writes: the command ends as cancelled and the database keeps the
// settings it had.
TEST_F(CliCancelled, ParameterWriteStoresNothing)
{
    StartWithSecondRequestStalled(dkssim::EReqKind::ParamWrite);
    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[1], QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const int paramRows = CountRows(cli.DbPath(), "t_rzk04_param");
    ASSERT_EQ(paramRows, 1);
    QJsonObject doc = ParseJson(read.out);
    SetJsonField(doc, QStringLiteral("loop"), 3, 3);
    SetJsonField(doc, QStringLiteral("pumps"), 1, 2);
    const QString file = WriteFile(QStringLiteral("two.json"), QJsonDocument(doc).toJson());
    // identification, serial number, the loop written, the pumps waiting
    const auto r = RunAndCancelAfter({QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), file, QStringLiteral("--yes")}, 4);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("written and read back")));
    for (const char* table : {"t_rzk04_param", "t_rzk04_param_cont", "t_rzk04_param_pump", "t_rzk04_param_week"})
        EXPECT_EQ(CountRows(cli.DbPath(), table), paramRows) << table;
}

}  // namespace
