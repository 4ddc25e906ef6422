// "read all": current values, new archive hours and settings of every device of the
// database, an object or a network, networks side by side, with the summary.
#include "commands.h"

#include "runop.h"
#include "treejson.h"

#include "device/modeltable.h"
#include "operations/readallop.h"
#include "operations/readallreport.h"
#include "operations/readallwriter.h"
#include "operations/statusreport.h"
#include "operations/taskselection.h"
#include "storage/prgsqlitedbdks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds one device entry of the summary. A device missing from the results map gets done, faulty
// and stored false, zero hours and a null clock deviation.
QJsonObject DeviceJson(const _PARAM_IO_DEVICE& dev, const CReadAllDevMap& results)
{
    QJsonObject o{{QStringLiteral("id"), dev.id_dev},
                  {QStringLiteral("model"), GetDevTypeName(dev.type_dev)},
                  {QStringLiteral("address"), dev.num_net},
                  {QStringLiteral("ser_num"), dev.ser_num},
                  {QStringLiteral("result"), ReadAllResultText(results, dev.id_dev)}};
    const auto it = results.find(dev.id_dev);
    const bool read = it != results.end();
    // hoursRead is cast to int for the JSON value.
    o.insert(QStringLiteral("done"), read && it->second.done);
    o.insert(QStringLiteral("hours"), read ? static_cast<int>(it->second.hoursRead) : 0);
    // A null value is used both when the device was not read and when no deviation was measured.
    o.insert(QStringLiteral("clock_deviation"), read && it->second.clockDeviation
                                                    ? QJsonValue(static_cast<qint64>(*it->second.clockDeviation))
                                                    : QJsonValue());
    o.insert(QStringLiteral("faulty"), read && it->second.faulty);
    o.insert(QStringLiteral("stored"), read && it->second.stored);
    return o;
}

QJsonObject SummaryJson(const CArrayEx<_PARAM_IO_OBJ>& objects, const CReadAllNetMap& nets,
                        const CReadAllDevMap& devs, int failed)
{
    // ObjectsJson lays out the object and network tree and calls the lambda for each device to
    // fill its entry.
    const QJsonArray objectList = ObjectsJson(objects, nets, [&devs](const _PARAM_IO_DEVICE& dev) { return DeviceJson(dev, devs); });
    return {{QStringLiteral("objects"), objectList}, {QStringLiteral("failed"), failed}};
}

// Returns 0 when the option is absent, a positive id when it is valid, and nullopt after printing
// the error when it is not.
std::optional<int> IdOption(const CCliArgs& args, const QString& name)
{
    const auto value = args.Value(name);
    if (!value)
        return 0;
    const auto id = ParseWholeNumber(*value, 1, 0x7fffffff);
    if (!id) {
        Fail(QStringLiteral("--%1 needs a record id").arg(name));
        return std::nullopt;
    }
    return static_cast<int>(*id);
}

int RunReadAll(CCliEnv& env, const CCliArgs& args)
{
    // All of the command's input comes from options, so any positional argument is an error.
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("\"read all\" takes no arguments"));
    const auto idObj = IdOption(args, QStringLiteral("object"));
    const auto idNet = IdOption(args, QStringLiteral("network"));
    if (!idObj || !idNet)
        return CLI_EXIT_FAILED;
    // Both ids are parsed before this check, so a malformed id is reported before the conflict is.
    if (*idObj != 0 && *idNet != 0)
        return Fail(QStringLiteral("give --object or --network, not both"));
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CArrayEx<_PARAM_IO_OBJ> all;
    if (!db->LoadObjTasks(all))
        return Fail(QStringLiteral("the devices could not be read from the database"));
    // When the selection is empty, the message names the filter that was given, or reports an
    // empty database when there was none.
    const CArrayEx<_PARAM_IO_OBJ> objects = SelectObjTasks(all, *idObj, *idNet);
    if (objects.empty()) {
        if (*idObj != 0)
            return Fail(QStringLiteral("object %1 has no devices (or there is no such object)").arg(*idObj));
        if (*idNet != 0)
            return Fail(QStringLiteral("network %1 has no devices (or there is no such network)").arg(*idNet));
        return Fail(QStringLiteral("the database holds no devices"));
    }
    // The operation receives the database file path as well as the selected tasks.
    CReadAllOp op(objects, DatabaseFilePath(*db));
    // Reading is parallel unless --sequential is given.
    op.SetParallel(!args.Has(QStringLiteral("sequential")));
    const int code = RunOperation(env, op);
    // Code 2 (cancelled) continues like success, so whatever was read before the cancel is still
    // summarised.
    if (code != 1 && code != 2)
        return ExitCodeOf(code);
    const int failed = op.CountFailed();
    if (args.Has(QStringLiteral("json"))) {
        PrintOut(QString::fromUtf8(QJsonDocument(SummaryJson(objects, op.GetNetResults(), op.GetDevResults(), failed))
                                       .toJson(QJsonDocument::Indented))
                     .trimmed());
    } else {
        QString report = JoinLogLines(BuildReadAllReportLines(objects, op.GetNetResults(), op.GetDevResults()));
        // The report's line breaks are turned into plain newlines for the console.
        report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        PrintOut(QStringLiteral("Считать всё"));
        PrintOut(QString());
        PrintOut(report);
    }
    // Cancellation takes precedence over device failures when choosing the exit code.
    if (code == 2)
        return ExitCodeOf(code);
    // When no device failed the command succeeds; otherwise it exits with the faults code.
    return failed == 0 ? CLI_EXIT_OK : CLI_EXIT_FAULTS;
}

}  // namespace

SCliCommand ReadAllCommand()
{
    // Exported by itself so that ReadCommands can add it to the other read commands.
    return {QStringLiteral("read all"), QStringLiteral("[--object ID | --network ID] [--sequential] [--json]"),
            QStringLiteral("read current values, new archive hours and settings of every device, and store them"),
            QStringLiteral(
                "Every device of the database (or of one object or network): its current values, the archive\n"
                "hours after the newest stored one (at most the model's capacity) and its settings, each\n"
                "stored as the single reads store it. Networks on different lines are read side by side,\n"
                "the devices of a network one after another; --sequential reads one network at a time.\n"
                "Prints the summary (--json: by object, network and device). Exit code 3 when any device\n"
                "was not read completely; 2 when cancelled (what was read stays stored)."),
            {QStringLiteral("object"), QStringLiteral("network")},
            {QStringLiteral("json"), QStringLiteral("sequential")},
            RunReadAll};
}
