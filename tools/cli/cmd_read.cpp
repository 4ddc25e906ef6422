/*
 * Three commands read a regulator's current values, its hourly archive or all of its settings, and
 * ReadCommands registers them with the "read all" command. Each runner loads the device's task and
 * the database through LoadDeviceTask, then runs its operation through RunOperation. Any result
 * other than 1 becomes the exit code at once. On success the runner stores what was read before
 * printing. It then prints either one indented JSON document or text lines, and StoredExit turns
 * the storing result into the exit code.
 */
#include "commands.h"

#include "curvalprint.h"
#include "paramjson.h"
#include "paramprint.h"
#include "runop.h"

#include "device/archfieldcatalog.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "operations/archrange.h"
#include "operations/devicecommands.h"
#include "operations/paramhistory.h"
#include "operations/rdwrparamop.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/readresults.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString TimeText(int64_t t)
{
    // A time of 0 gives an empty string rather than the epoch. Other values are shown in local
    // time.
    return t ? QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

void PrintJson(const QJsonObject& o)
{
    // Trimmed so the document does not end in the newline that toJson adds.
    PrintOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed());
}

int RunReadCurrent(CCliEnv& env, const CCliArgs& args)
{
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    const auto idDev = LoadDeviceTask(env, args, task, db);
    if (!idDev)
        return CLI_EXIT_FAILED;
    CReadCurValOp op(task);
    const int code = RunOperation(env, op);
    // Only 1 continues; cancellation and failure codes from the operation go straight through
    // ExitCodeOf.
    if (code != 1)
        return ExitCodeOf(code);
    const QByteArray& rec = op.GetRecord();
    // The store result is kept for the exit code; output is printed whether or not storing
    // succeeded.
    const bool stored = StoreCurVal(*db, task.type_dev, *idDev, rec, op.GetReadTime());
    const bool faulty = IsCurValFaulty(task.type_dev, rec);
    const SCurValView view = DescribeCurVal(task.type_dev, rec);
    if (args.Has(QStringLiteral("json"))) {
        QJsonArray values;
        for (const SCurValText& v : view.values)
            values.append(QJsonObject{{QStringLiteral("label"), v.label}, {QStringLiteral("text"), v.text}});
        QJsonObject flags;
        // Each flag group becomes an array of the flags that are on, keyed by the group's title.
        for (const auto& [title, on] : view.flags)
            flags.insert(title, QJsonArray::fromStringList(on));
        PrintJson({{QStringLiteral("device"), *idDev},
                   {QStringLiteral("type_dev"), task.type_dev},
                   {QStringLiteral("model"), GetDevTypeName(task.type_dev)},
                   {QStringLiteral("id_str"), op.GetIdStr()},
                   {QStringLiteral("ser_num"), op.GetSerNum()},
                   {QStringLiteral("read_time"), TimeText(op.GetReadTime())},
                   {QStringLiteral("device_time"), TimeText(op.GetDeviceTime())},
                   {QStringLiteral("record"), QString::fromLatin1(rec.toHex())},
                   {QStringLiteral("values"), values},
                   {QStringLiteral("flags"), flags},
                   {QStringLiteral("faulty"), faulty}});
        return StoredExit(stored);
    }
    PrintOut(QStringLiteral("%1 № %2 (%3)").arg(GetDevTypeName(task.type_dev), op.GetSerNum(), op.GetIdStr()));
    PrintOut(QStringLiteral("Дата и время считывания: %1").arg(TimeText(op.GetReadTime())));
    // The device clock text is followed by its deviation from the read time, as formatted by
    // FormatClockDeviation.
    PrintOut(QStringLiteral("Дата и время прибора: %1%2")
                 .arg(TimeText(op.GetDeviceTime()), FormatClockDeviation(op.GetDeviceTime(), op.GetReadTime())));
    for (const SCurValText& v : view.values)
        PrintOut(QStringLiteral("%1: %2").arg(v.label, v.text));
    for (const auto& [title, on] : view.flags)
        PrintOut(QStringLiteral("%1: %2").arg(title, on.join(QStringLiteral("; "))));
    PrintOut(faulty ? QStringLiteral("Состояние: неисправность") : QStringLiteral("Состояние: исправен"));
    return StoredExit(stored);
}

int RunReadArchive(CCliEnv& env, const CCliArgs& args)
{
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    const auto idDev = LoadDeviceTask(env, args, task, db);
    if (!idDev)
        return CLI_EXIT_FAILED;
    // Without --to, the newest hour wanted is one hour before the current time.
    int64_t last = QDateTime::currentSecsSinceEpoch() - 3600;
    if (const auto to = args.Value(QStringLiteral("to"))) {
        // The pattern includes minutes, so "--to" needs a full "YYYY-MM-DD HH:MM" value to parse.
        const QDateTime t = QDateTime::fromString(to->trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!t.isValid())
            return Fail(QStringLiteral("--to needs \"YYYY-MM-DD HH:00\""));
        last = t.toSecsSinceEpoch();
    }
    // The proposed range also depends on the newest hour already stored for this device.
    SArchRange range = ProposeArchRangeEndingAt(task.type_dev, last, GetStoredArchLast(*db, task.type_dev, *idDev));
    // --hours replaces only the count and keeps the proposed last hour. Its range 1..65535 keeps
    // the uint16_t cast below lossless.
    if (const auto hours = args.Value(QStringLiteral("hours"))) {
        const auto n = ParseWholeNumber(*hours, 1, 65535);
        if (!n)
            return Fail(QStringLiteral("--hours must be 1..65535"));
        range.hours = static_cast<unsigned>(*n);
    }
    CReadArchHOp op(task, range.lastHour, static_cast<uint16_t>(range.hours));
    QByteArray received;
    const int code = RunOperation(env, op, &received);
    if (code != 1)
        return ExitCodeOf(code);
    const SArchReadResult result = BuildArchReadResult(task.type_dev, received, op.GetRecordsRead());
    // A failed decode is reported through the sink and exits as a failure. Any other outcome that
    // is not a block is treated as "no data" and exits OK.
    if (result.outcome == EArchReadOutcome::Failed) {
        env.sink.ShowError(result.errorText, QStringLiteral("Ошибка"));
        return CLI_EXIT_FAILED;
    }
    if (result.outcome != EArchReadOutcome::Block) {
        PrintErr(QStringLiteral("нет данных"));
        return CLI_EXIT_OK;
    }
    // The archive block is stored before printing; StoredExit reflects the result.
    const bool stored = StoreArchBlock(*db, *idDev, result.block);
    const auto columns = GetArchColumns(task.type_dev);
    if (args.Has(QStringLiteral("json"))) {
        QJsonArray records;
        for (const CRZKDataItem& item : result.block.GetItems()) {
            QJsonObject fields;
            for (const SArchColumn& c : columns)
                fields.insert(GetArchColumnTitle(c.id), FormatArchColumn(c, item));
            records.append(QJsonObject{{QStringLiteral("time"), item.GetTimeStamp().ArchText()}, {QStringLiteral("fields"), fields}});
        }
        PrintJson({{QStringLiteral("device"), *idDev}, {QStringLiteral("type_dev"), task.type_dev}, {QStringLiteral("records"), records}});
        return StoredExit(stored);
    }
    QStringList head{QStringLiteral("Дата/время")};
    for (const SArchColumn& c : columns)
        head << GetArchColumnTitle(c.id).replace(u'\n', u' ');
    PrintOut(head.join(u'\t'));
    for (const CRZKDataItem& item : result.block.GetItems()) {
        // Only the first 16 characters of the archive time text are printed in the table.
        QStringList row{item.GetTimeStamp().ArchText().left(16)};
        for (const SArchColumn& c : columns)
            row << FormatArchColumn(c, item);
        PrintOut(row.join(u'\t'));
    }
    return StoredExit(stored);
}

int RunReadParams(CCliEnv& env, const CCliArgs& args)
{
    CParamTaskIO task;
    CPrgSQLiteDBDKS* db = nullptr;
    const auto idDev = LoadDeviceTask(env, args, task, db);
    if (!idDev)
        return CLI_EXIT_FAILED;
    CRdWrParamOp op(task);
    const int code = RunOperation(env, op);
    if (code != 1)
        return ExitCodeOf(code);
    const bool stored = StoreParamRead(*db, *idDev, op.GetGroups(), op.GetReadTime());
    // The JSON document is built even for text output, because DescribeParamSet reads its values
    // from it.
    const QJsonObject doc = ParamSetToJson(*idDev, op.GetSerNum(), op.GetGroups(), op.GetReadTime());
    if (args.Has(QStringLiteral("json"))) {
        PrintJson(doc);
        return StoredExit(stored);
    }
    PrintOut(QStringLiteral("%1 № %2, считано %3").arg(GetDevTypeName(task.type_dev), op.GetSerNum(), TimeText(op.GetReadTime())));
    for (const QString& line : DescribeParamSet(op.GetGroups(), doc))
        PrintOut(line);
    return StoredExit(stored);
}

}  // namespace

std::vector<SCliCommand> ReadCommands()
{
    const QString json = QStringLiteral("json");
    // Each entry gives the name, usage, summary, description, then the options taking a value and
    // the bare flags, and finally the runner. "read archive" is the only one with value options.
    return {
        {QStringLiteral("read current"), QStringLiteral("DEVICE [--json]"),
         QStringLiteral("read a regulator's current values and store them"),
         QStringLiteral("Prints the values with their texts and units, and the alarms and flags that are on."),
         {}, {json}, RunReadCurrent},
        {QStringLiteral("read archive"), QStringLiteral("DEVICE [--hours N] [--to \"YYYY-MM-DD HH:00\"] [--json]"),
         QStringLiteral("read hourly archive records and store the hours not stored yet"),
         QStringLiteral("Without options the range is the one the archive page proposes: from the hour after the\n"
                        "newest stored one (or the archive's whole capacity) up to the hour before now.\n"
                        "--to sets the newest hour wanted, --hours the number of hours back from it."),
         {QStringLiteral("hours"), QStringLiteral("to")}, {json}, RunReadArchive},
        {QStringLiteral("read params"), QStringLiteral("DEVICE [--json]"),
         QStringLiteral("read every settings group of a regulator"),
         QStringLiteral("--json prints the document that \"write params --from\" takes: edit a field's \"value\"\n"
                        "and write it back; only the groups that changed are sent."),
         {}, {json}, RunReadParams},
        ReadAllCommand(),
    };
}
