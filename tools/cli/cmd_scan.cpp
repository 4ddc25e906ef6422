// "ping" and "scan": the connection test and the device scan of one network.
#include "commands.h"

#include "runop.h"

#include "device/modeltable.h"
#include "operations/linesettings.h"
#include "operations/pingnetop.h"
#include "operations/scannetop.h"
#include "operations/scanstore.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {

// The network id argument and the network with its devices; the database stays open.
CPrgSQLiteDBDKS* LoadNetwork(CCliEnv& env, const CCliArgs& args, _PARAM_IO_NET_DEVICE_GROUP& group)
{
    // Returns the open database so that RunScan can reuse it for --add; RunPing only checks it for
    // null.
    const auto id = ParseSingleId(args, QStringLiteral("network id"));
    if (!id)
        return nullptr;
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return nullptr;
    if (!LoadNetworkGroup(*db, *id, group)) {
        Fail(QStringLiteral("no network id %1").arg(*id));
        return nullptr;
    }
    return db;
}

QString Ms(double ms)
{
    // One decimal place: 12.345 becomes "12.3".
    return QString::number(ms, 'f', 1);
}

void PrintJson(const QJsonObject& o)
{
    PrintOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)).trimmed());
}

QString PingLine(const SPingDevResult& r)
{
    // The address is zero-padded to three digits, so address 7 prints as "007".
    const QString head = QStringLiteral("%1 %2 № %3: ").arg(r.dev.num_net, 3, 10, QLatin1Char('0'))
                             .arg(GetDevTypeName(r.dev.type_dev), r.dev.ser_num);
    // A device with no answers shows only the error text, since it has no times or identity to
    // report.
    if (r.answers == 0)
        return head + QStringLiteral("no answer (%1)").arg(r.error);
    QString line = head + QStringLiteral("%1/%2 answers, %3/%4/%5 ms (min/mean/max), read %6 № %7")
                              .arg(r.answers)
                              .arg(CPingNetOp::kPingRequests)
                              .arg(Ms(r.minMs), Ms(r.meanMs), Ms(r.maxMs), r.model, r.serNum);
    // Only one mismatch note is added, and a different model is reported in preference to a
    // different serial number.
    if (!r.modelMatches)
        line += QStringLiteral(" (another model)");
    else if (!r.serialMatches)
        line += QStringLiteral(" (another serial number)");
    return line;
}

QJsonObject PingJson(const _PARAM_IO_NET_DEVICE_GROUP& group, const CPingNetOp& op)
{
    QJsonArray devices;
    // Each device's entry holds its stored identity next to what it reported and the reply times.
    for (const SPingDevResult& r : op.GetResults())
        devices.append(QJsonObject{{QStringLiteral("id"), r.dev.id_dev},
                                   {QStringLiteral("address"), r.dev.num_net},
                                   {QStringLiteral("model"), GetDevTypeName(r.dev.type_dev)},
                                   {QStringLiteral("ser_num"), r.dev.ser_num},
                                   {QStringLiteral("answered"), r.answers > 0},
                                   {QStringLiteral("answers"), r.answers},
                                   {QStringLiteral("requests"), CPingNetOp::kPingRequests},
                                   {QStringLiteral("min_ms"), r.minMs},
                                   {QStringLiteral("mean_ms"), r.meanMs},
                                   {QStringLiteral("max_ms"), r.maxMs},
                                   {QStringLiteral("device_text"), r.idStr},
                                   {QStringLiteral("read_model"), r.model},
                                   {QStringLiteral("read_ser_num"), r.serNum},
                                   {QStringLiteral("model_matches"), r.modelMatches},
                                   {QStringLiteral("serial_matches"), r.serialMatches},
                                   {QStringLiteral("error"), r.error}});
    // The network-level fields sit beside the device list: whether the line opened, the open
    // error, the verdict and the suggested timeout.
    return {{QStringLiteral("network"), QJsonObject{{QStringLiteral("id"), group.net.id_net_dev},
                                                    {QStringLiteral("name"), group.net.name}}},
            {QStringLiteral("opened"), op.IsOpened()},
            {QStringLiteral("error"), op.GetOpenError()},
            {QStringLiteral("devices"), devices},
            {QStringLiteral("verdict"), op.VerdictText()},
            {QStringLiteral("suggestion"), op.SuggestionText()},
            {QStringLiteral("suggested_answer_ms"), static_cast<qint64>(op.SuggestedTimeout())}};
}

int RunPing(CCliEnv& env, const CCliArgs& args)
{
    _PARAM_IO_NET_DEVICE_GROUP group;
    if (!LoadNetwork(env, args, group))
        return CLI_EXIT_FAILED;
    CPingNetOp op(group);
    const int code = RunOperation(env, op);
    if (code != 1)
        return ExitCodeOf(code);
    if (args.Has(QStringLiteral("json"))) {
        PrintJson(PingJson(group, op));
    } else {
        for (const SPingDevResult& r : op.GetResults())
            PrintOut(PingLine(r));
        PrintOut(op.VerdictText());
        if (!op.SuggestionText().isEmpty())
            PrintOut(op.SuggestionText());
    }
    // Faults are reported when the line did not open or any device gave zero answers. With an open
    // line and no devices, all_of is true and the command exits OK.
    const bool allAnswered = op.IsOpened() && std::all_of(op.GetResults().begin(), op.GetResults().end(),
                                                          [](const SPingDevResult& r) { return r.answers > 0; });
    return allAnswered ? CLI_EXIT_OK : CLI_EXIT_FAULTS;
}

std::optional<int> NumberOption(const CCliArgs& args, const QString& name, int low, int high, int fallback)
{
    const auto v = args.Value(name);
    // The fallback is returned unchecked when the option is absent.
    if (!v)
        return fallback;
    const auto n = ParseWholeNumber(*v, low, high);
    if (!n) {
        Fail(QStringLiteral("--%1 must be a whole number %2..%3").arg(name).arg(low).arg(high));
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

QString AddOutcomeText(const SFoundAddResult& r)
{
    switch (r.outcome) {
    case EFoundAdd::Added: return QStringLiteral("added as device id %1").arg(r.id_dev);
    case EFoundAdd::Present: return QStringLiteral("in the network already, skipped");
    case EFoundAdd::UnknownModel: return QStringLiteral("not added: the identification is of no known model");
    // Refused leaves the switch and falls through to the shared line that adds the reason.
    case EFoundAdd::Refused: break;
    }
    return QStringLiteral("not added: %1").arg(r.message);
}

QString FoundLine(const SFoundDevice& d)
{
    // The address is zero-padded to 3 digits, the model and serial number are left-aligned in 10
    // columns, and the reply time is right-aligned in 6.
    return QStringLiteral("%1 %2 %3 %4 ms %5")
        .arg(d.address, 3, 10, QLatin1Char('0'))
        .arg(d.model, -10)
        .arg(d.serNum.isEmpty() ? QStringLiteral("-") : d.serNum, -10)
        .arg(Ms(d.replyMs), 6)
        .arg(LineSettingsText(d.settings));
}

QJsonObject FoundJson(const SFoundDevice& d)
{
    return {{QStringLiteral("address"), d.address},
            {QStringLiteral("model"), d.model},
            {QStringLiteral("type_dev"), d.type_dev},
            {QStringLiteral("ser_num"), d.serNum},
            {QStringLiteral("device_text"), d.idStr},
            {QStringLiteral("reply_ms"), d.replyMs},
            {QStringLiteral("baud"), static_cast<qint64>(d.settings.baud)},
            {QStringLiteral("parity"), d.settings.paritet},
            {QStringLiteral("mode"), d.settings.modbus_mode != 0 ? QStringLiteral("rtu") : QStringLiteral("ascii")},
            {QStringLiteral("settings"), LineSettingsText(d.settings)}};
}

int RunScan(CCliEnv& env, const CCliArgs& args)
{
    _PARAM_IO_NET_DEVICE_GROUP group;
    CPrgSQLiteDBDKS* db = LoadNetwork(env, args, group);
    if (!db)
        return CLI_EXIT_FAILED;
    // The options are parsed in a chain, so only the first bad one is reported. The lower bound
    // for --to is the value of --from: with --from 10, a --to of 5 fails with the range 10..247.
    const auto from = NumberOption(args, QStringLiteral("from"), 1, 247, 1);
    const auto to = from ? NumberOption(args, QStringLiteral("to"), *from, 247, 247) : std::nullopt;
    // Without --timeout, the wait defaults to the network's own answer timeout.
    const auto timeout = to ? NumberOption(args, QStringLiteral("timeout"), 1, 300000,
                                           static_cast<int>(NetAnswerTimeout(group.net)))
                            : std::nullopt;
    if (!timeout)
        return CLI_EXIT_FAILED;
    const bool sweep = args.Has(QStringLiteral("sweep"));
    // Checked before the scan so that a TCP/IP network fails without opening its line.
    if (sweep && group.net.type_connect != CONNECT_COM && group.net.type_connect != CONNECT_MODEM)
        return Fail(QStringLiteral("--sweep needs a serial or modem network: TCP/IP has no speed or parity"));
    CScanNetOp op(group.net, {*from, *to, static_cast<uint32_t>(*timeout), sweep});
    const int code = RunOperation(env, op);
    // This return comes before --add, so a cancelled or failed scan adds nothing.
    if (code != 1)
        return ExitCodeOf(code);
    std::vector<SFoundAddResult> added;
    if (args.Has(QStringLiteral("add"))) {
        CObjTreeStore store(*db);
        // AddFoundDevices is given the network's current devices, and its results are matched to
        // the found list by index.
        added = AddFoundDevices(store, group.net.id_net_dev, op.GetFound(), group.devices);
    }
    const auto& found = op.GetFound();
    if (args.Has(QStringLiteral("json"))) {
        QJsonArray list;
        for (size_t i = 0; i < found.size(); ++i) {
            QJsonObject o = FoundJson(found[i]);
            if (i < added.size())
                o.insert(QStringLiteral("added"), AddOutcomeText(added[i]));
            list.append(o);
        }
        PrintJson({{QStringLiteral("network"), group.net.id_net_dev},
                   {QStringLiteral("probes"), op.GetProbeCount()},
                   {QStringLiteral("settings_tried"), op.GetSettingsTried()},
                   {QStringLiteral("other_settings"), op.FoundOtherSettings()},
                   {QStringLiteral("suggested_answer_ms"),
                    static_cast<qint64>(found.empty() ? 0 : SuggestAnswerTimeout(op.SlowestReplyMs()))},
                   {QStringLiteral("found"), list}});
    } else {
        for (size_t i = 0; i < found.size(); ++i)
            PrintOut(FoundLine(found[i]) + (i < added.size() ? QStringLiteral(": ") + AddOutcomeText(added[i]) : QString()));
        // The counts and the line-settings note go to stderr, so stdout holds only the device
        // lines.
        PrintErr(QStringLiteral("%1 device(s) found, %2 address(es) asked").arg(found.size()).arg(op.GetProbeCount()));
        if (op.FoundOtherSettings())
            PrintErr(QStringLiteral("the devices answered in other line settings than the network's (%1); "
                                    "\"network set\" changes them")
                         .arg(LineSettingsText(NetLineSettings(group.net))));
    }
    // Devices already present do not count; only refusals and unknown models make the exit code a
    // failure.
    const bool refused = std::any_of(added.begin(), added.end(), [](const SFoundAddResult& r) {
        return r.outcome == EFoundAdd::Refused || r.outcome == EFoundAdd::UnknownModel;
    });
    return refused ? CLI_EXIT_FAILED : CLI_EXIT_OK;
}

}  // namespace

std::vector<SCliCommand> ScanCommands()
{
    // The two sets list the options taking a value and the bare flags.
    return {
        {QStringLiteral("ping"), QStringLiteral("NETWORK [--json]"),
         QStringLiteral("test the connection to every device of a network"),
         QStringLiteral("Opens the network's line once and asks each device for its identification three\n"
                        "times and for its serial number once; reads only. One line per device: how many\n"
                        "requests it answered, the reply times (min/mean/max) and what it said it is;\n"
                        "then a verdict for the network and, when replies come close to the answer\n"
                        "timeout, a suggested timeout. --json prints the results as one document.\n"
                        "Exit code 3 when a device did not answer (or the line could not be opened)."),
         {}, {QStringLiteral("json")}, RunPing},
        {QStringLiteral("scan"), QStringLiteral("NETWORK [--from A] [--to B] [--timeout MS] [--sweep] [--add] [--json]"),
         QStringLiteral("look for devices on a network's line"),
         QStringLiteral("Asks every address from A to B (default 1..247) for its identification, waiting\n"
                        "MS milliseconds for each answer (default the network's answer timeout); reads\n"
                        "only. One line per device that answered: address, model, serial number, reply\n"
                        "time and the line settings it answered in.\n"
                        "--sweep (serial and modem networks) also tries every speed the network dialog\n"
                        "offers, parities none, odd and even, and both framings, the network's own first;\n"
                        "the first setting a device answers in ends the sweep.\n"
                        "--add adds the devices found to the network: those it holds already are\n"
                        "skipped, clashes are refused with their reason (exit code 1). Nothing is added\n"
                        "when the scan is cancelled (Ctrl+C, exit code 2). --json prints one document."),
         {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("timeout")},
         {QStringLiteral("sweep"), QStringLiteral("add"), QStringLiteral("json")}, RunScan},
    };
}
