/*
 * Implements the status command, which checks every device stored in the database and prints
 * either a text report or JSON. RunStatus loads all objects with their networks and devices and
 * runs one CCheckStatDevOp over them. It then counts the devices not in order from the op's
 * per-device results, and that count selects the exit code. DeviceJson and StatusJson shape the
 * same results into a JSON tree by object, network and device.
 */
#include "commands.h"

#include "runop.h"
#include "treejson.h"

#include "device/modeltable.h"
#include "device/valuetextwords.h"
#include "operations/checkstatdevop.h"
#include "operations/statusreport.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A device is in order when it answered and its state word holds no fault.
bool IsDeviceInOrder(const CCheckStatDevMap& results, int idDev)
{
    // A device with no entry in the results counts as not in order, just like one that did not
    // answer.
    const auto it = results.find(idDev);
    return it != results.end() && it->second.answered != 0 && it->second.state == 0;
}

QJsonObject DeviceJson(const _PARAM_IO_DEVICE& dev, const CCheckStatDevMap& results)
{
    QJsonObject o{{QStringLiteral("id"), dev.id_dev},
                  {QStringLiteral("model"), GetDevTypeName(dev.type_dev)},
                  {QStringLiteral("address"), dev.num_net},
                  {QStringLiteral("ser_num"), dev.ser_num}};
    const auto it = results.find(dev.id_dev);
    o.insert(QStringLiteral("checked"), it != results.end());
    // An unchecked device gets only its identity fields, checked false and in_order false. The
    // answer, state word and fault texts are left out.
    if (it == results.end()) {
        o.insert(QStringLiteral("in_order"), false);
        return o;
    }
    const _RESULT_CHECK_STATUS_DEV& r = it->second;
    o.insert(QStringLiteral("device_text"), r.dev_text);
    o.insert(QStringLiteral("answered"), r.answered != 0);
    o.insert(QStringLiteral("state"), r.state);
    o.insert(QStringLiteral("faults"), QJsonArray::fromStringList(ListErrorTexts(dev.type_dev, r.state)));
    o.insert(QStringLiteral("error"), r.error);
    o.insert(QStringLiteral("in_order"), r.answered != 0 && r.state == 0);
    return o;
}

QJsonObject StatusJson(const CArrayEx<_PARAM_IO_OBJ>& objects, const CCheckStatNetMap& nets,
                       const CCheckStatDevMap& devs, int faulty)
{
    // Device entries are built by DeviceJson through the lambda given to ObjectsJson, with the
    // same result map. The faulty count sits beside the object list.
    const QJsonArray objectList = ObjectsJson(objects, nets, [&devs](const _PARAM_IO_DEVICE& dev) { return DeviceJson(dev, devs); });
    return {{QStringLiteral("objects"), objectList}, {QStringLiteral("faulty"), faulty}};
}

int RunStatus(CCliEnv& env, const CCliArgs& args)
{
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("\"status\" takes no arguments"));
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CArrayEx<_PARAM_IO_OBJ> objects;
    if (!db->LoadObjTasks(objects))
        return Fail(QStringLiteral("the devices could not be read from the database"));
    CCheckStatDevOp op(objects);
    // Networks are checked in parallel unless --sequential is given.
    op.SetParallel(!args.Has(QStringLiteral("sequential")));
    const int code = RunOperation(env, op);
    if (code != 1)
        return ExitCodeOf(code);
    // Every device in the loaded tree is counted, so an empty database gives 0 faulty and exit
    // code 0.
    int faulty = 0;
    for (const _PARAM_IO_OBJ& obj : objects)
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks)
            for (const _PARAM_IO_DEVICE& dev : group.devices)
                faulty += IsDeviceInOrder(op.GetDevResults(), dev.id_dev) ? 0 : 1;
    if (args.Has(QStringLiteral("json"))) {
        PrintOut(QString::fromUtf8(
            QJsonDocument(StatusJson(objects, op.GetNetResults(), op.GetDevResults(), faulty)).toJson(QJsonDocument::Indented))
                     .trimmed());
    } else {
        QString report = JoinLogLines(BuildStatusReportLines(objects, op.GetNetResults(), op.GetDevResults()));
        // Any CRLF breaks in the joined report become plain newlines for the console output.
        report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The heading is printed only with the text report, not with --json.
        PrintOut(QStringLiteral("Отчёт о состоянии приборов"));
        PrintOut(QString());
        PrintOut(report);
    }
    // The exit code follows the count alone: one faulty device out of any number gives
    // CLI_EXIT_FAULTS.
    return faulty == 0 ? CLI_EXIT_OK : CLI_EXIT_FAULTS;
}

}  // namespace

std::vector<SCliCommand> StatusCommands()
{
    return {
        {QStringLiteral("status"), QStringLiteral("[--json] [--sequential]"),
         QStringLiteral("check every device of the database and print the report"),
         QStringLiteral(
             "One connection per network; each device is asked for its identity and its state word.\n"
             "Networks on different lines (COM port, modem, TCP/IP address) are checked side by side;\n"
             "--sequential checks one network at a time. The report is the same either way.\n"
             "--json prints the results by object, network and device instead of the report: whether\n"
             "the network could be opened, whether the device answered, its state word and its faults.\n"
             "Exit code 3 when the check ran and a device did not answer (its network unreachable\n"
             "included) or reported a fault; 0 when every device is in order."),
         {}, {QStringLiteral("json"), QStringLiteral("sequential")}, RunStatus},
    };
}
