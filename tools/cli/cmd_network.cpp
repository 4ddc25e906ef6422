/*
 * Turns command-line options into a network record and stores it, either as a new network under an
 * object or as an edit of an existing one. ApplyNetworkOptions sets the kind, name, framing and
 * repeat count, then ApplyKindSettings switches on the connection kind and runs the serial, modem
 * or TCP/IP checks. Each helper writes only the options that were given and leaves the other
 * fields as they were. On the first bad value, a helper fills the shared error string and returns
 * false, which stops the && chain. Both callers validate everything before they write anything.
 * NetworkAdd starts from a default record and requires --kind; NetworkSet starts from the stored
 * record and skips the write when nothing differs.
 */
#include "treeeditexit.h"
#include "commands.h"

#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/treeinput.h"

#include <functional>

// Network settings from the command line, checked with the ranges of the network dialog:
// repeats 0..50; serial: port number from 1, speed 2400/9600/19200/115200, parity 0..2,
// stop bits 1 or 2, both delays 0..60000 ms; modem: speed 300..38400 of its list, stop bits
// 1, 1.5 or 2, answer delay and ring time 0..300000 ms, byte delay 0..60000, a telephone
// number of up to 20 characters; TCP/IP: an address, port 1..65535, the three delays 0..60000 ms.

namespace {

// Checked against QString::size() of the trimmed number, so the limit counts UTF-16 code units,
// not bytes.
constexpr qsizetype kMaxPhoneLength = 20;

// Returned as UTF-8 by NetworkHelp. The ranges listed here are the ones the Apply helpers below
// enforce, and the default name it quotes is the one NetworkAdd puts in a new record.
const char* const kNetworkHelp =
    "Settings (only those of the chosen kind are checked and stored; the others keep their\n"
    "values):\n"
    "  --name TEXT            network name (default \"Сеть приборов №\")\n"
    "  --mode rtu|ascii       Modbus framing (default rtu)\n"
    "  --repeats N            repeats of a failed request, 0..50 (default 0)\n"
    "  --kind com|modem|tcp   connection kind\n"
    "  com and modem:\n"
    "    --port N             serial port number (COM<N>; on Linux through the port map)\n"
    "    --baud N             com: 2400, 9600, 19200, 115200; modem: 300 .. 38400\n"
    "    --parity none|odd|even\n"
    "    --stop-bits 1|2      (modem also 1.5)\n"
    "    --answer-ms N        answer timeout (com 0..60000, modem 0..300000)\n"
    "    --byte-ms N          inter-byte timeout, 0..60000\n"
    "  modem only:\n"
    "    --phone TEXT         number to dial, up to 20 characters\n"
    "    --ring-ms N          dialling timeout, 0..300000\n"
    "  tcp:\n"
    "    --ip ADDRESS         address or host name of the device's converter\n"
    "    --tcp-port N         1..65535 (default 10001)\n"
    "    --open-ms N          connect timeout, 0..60000 (0 means 25000)\n"
    "    --answer-ms N, --byte-ms N   0..60000";

struct SNetOptionError
{
    QString text;
};

// Applies one numeric option within a range; true when absent or valid.
bool ApplyNumber(const CCliArgs& args, const QString& name, long long low, long long high,
                 const std::function<void(long long)>& set, QString& error)
{
    const auto v = args.Value(name);
    if (!v)
        return true;
    // A value that does not parse within low..high leaves the field untouched and names the option
    // with its range, for example "--repeats must be a whole number 0..50".
    const auto n = ParseWholeNumber(*v, low, high);
    if (!n) {
        error = QStringLiteral("--%1 must be a whole number %2..%3").arg(name).arg(low).arg(high);
        return false;
    }
    set(*n);
    return true;
}

bool ApplyParity(const CCliArgs& args, uint8_t& parity, QString& error)
{
    // A missing --parity keeps the parity already in the record, which is the stored value for
    // "network set".
    const auto v = args.Value(QStringLiteral("parity"));
    if (!v)
        return true;
    // Trimmed and lower-cased, so "ODD" and " 1 " both give 1. The stored codes are 0 for none, 1
    // for odd and 2 for even.
    const QString p = v->trimmed().toLower();
    if (p == QLatin1String("none") || p == QLatin1String("0"))
        parity = 0;
    else if (p == QLatin1String("odd") || p == QLatin1String("1"))
        parity = 1;
    else if (p == QLatin1String("even") || p == QLatin1String("2"))
        parity = 2;
    else {
        error = QStringLiteral("--parity must be none, odd or even");
        return false;
    }
    return true;
}

bool ApplyBaud(const CCliArgs& args, const std::vector<uint32_t>& allowed, uint32_t& baud, QString& error)
{
    const auto v = args.Value(QStringLiteral("baud"));
    if (!v)
        return true;
    // Parsed with a wide range first, then checked against the kind's list. For a serial network,
    // 4800 is a valid number but is not in the list, so it fails.
    const auto n = ParseWholeNumber(*v, 0, 10000000);
    if (!n || std::find(allowed.begin(), allowed.end(), static_cast<uint32_t>(*n)) == allowed.end()) {
        QStringList list;
        for (uint32_t b : allowed)
            list << QString::number(b);
        // The message lists the speeds the kind allows, for example "--baud must be one of 2400,
        // 9600, 19200, 115200" for a serial port.
        error = QStringLiteral("--baud must be one of %1").arg(list.join(QStringLiteral(", ")));
        return false;
    }
    baud = static_cast<uint32_t>(*n);
    return true;
}

bool ApplySerialCommon(const CCliArgs& args, CChannelParamCOM& p, long long maxAnswer, QString& error)
{
    // Used by both the serial and the modem kinds; only the answer-timeout ceiling differs (60000
    // or 300000 ms). The options are checked in this order, and the first failure is the one
    // reported.
    return ApplyNumber(args, QStringLiteral("port"), 1, 255, [&](long long n) { p.num_com = static_cast<uint8_t>(n); }, error)
        && ApplyParity(args, p.paritet, error)
        && ApplyNumber(args, QStringLiteral("answer-ms"), 0, maxAnswer, [&](long long n) { p.del_answ = static_cast<uint32_t>(n); }, error)
        && ApplyNumber(args, QStringLiteral("byte-ms"), 0, 60000, [&](long long n) { p.del_bytes_max = static_cast<uint16_t>(n); }, error);
}

bool ApplyStopBits(const CCliArgs& args, bool modem, uint8_t& stopBits, QString& error)
{
    const auto v = args.Value(QStringLiteral("stop-bits"));
    if (!v)
        return true;
    // Only trimmed, not lower-cased, and matched exactly. The record keeps a code rather than a
    // count: "1" becomes 0, "1.5" becomes 1 (modem only) and "2" becomes 2.
    const QString s = v->trimmed();
    if (s == QLatin1String("1"))
        stopBits = 0;
    else if (s == QLatin1String("2"))
        stopBits = 2;
    else if (modem && s == QLatin1String("1.5"))
        stopBits = 1;
    else {
        error = modem ? QStringLiteral("--stop-bits must be 1, 1.5 or 2") : QStringLiteral("--stop-bits must be 1 or 2");
        return false;
    }
    return true;
}

bool ApplyKindSettings(const CCliArgs& args, _PARAM_NET_DEV& net, QString& error)
{
    // The kind comes either from --kind, just set by ApplyNetworkOptions, or from the stored
    // record when "network set" is run without --kind.
    switch (net.type_connect) {
    case CONNECT_COM:
        return ApplySerialCommon(args, net.com, 60000, error)
            && ApplyBaud(args, {2400, 9600, 19200, 115200}, net.com.baud, error)
            && ApplyStopBits(args, false, net.com.stop_bits, error);
    case CONNECT_MODEM:
        if (!ApplySerialCommon(args, net.modem, 300000, error)
            || !ApplyBaud(args, {300, 600, 1200, 2400, 4800, 9600, 19200, 38400}, net.modem.baud, error)
            || !ApplyStopBits(args, true, net.modem.stop_bits, error)
            || !ApplyNumber(args, QStringLiteral("ring-ms"), 0, 300000, [&](long long n) { net.modem.del_ring = static_cast<uint32_t>(n); }, error))
            return false;
        // A given number replaces the old one after trimming. The checks below test the resulting
        // record, so on "network set" a stored number satisfies them without --phone.
        if (const auto phone = args.Value(QStringLiteral("phone")))
            net.modem.num_tel = phone->trimmed();
        // A number made only of spaces trims to empty and is rejected here, just like a missing
        // one on "network add".
        if (net.modem.num_tel.isEmpty()) {
            error = QStringLiteral("a modem network needs --phone");
            return false;
        }
        // The network dialog's number field holds no more than the record keeps.
        if (net.modem.num_tel.size() > kMaxPhoneLength) {
            error = QStringLiteral("--phone takes at most %1 characters").arg(kMaxPhoneLength);
            return false;
        }
        return true;
    case CONNECT_TCPIP:
        // As with the phone, only a non-empty address is required; its form is not checked here.
        if (const auto ip = args.Value(QStringLiteral("ip")))
            net.tcpip.ip = ip->trimmed();
        if (net.tcpip.ip.isEmpty()) {
            error = QStringLiteral("a TCP/IP network needs --ip");
            return false;
        }
        // Port, connect, answer and byte timeouts are applied in that order, each only when given.
        return ApplyNumber(args, QStringLiteral("tcp-port"), 1, 65535, [&](long long n) { net.tcpip.port = static_cast<uint16_t>(n); }, error)
            && ApplyNumber(args, QStringLiteral("open-ms"), 0, 60000, [&](long long n) { net.tcpip.del_open = static_cast<uint16_t>(n); }, error)
            && ApplyNumber(args, QStringLiteral("answer-ms"), 0, 60000, [&](long long n) { net.tcpip.del_answ = static_cast<uint32_t>(n); }, error)
            && ApplyNumber(args, QStringLiteral("byte-ms"), 0, 60000, [&](long long n) { net.tcpip.del_bytes_max = static_cast<uint16_t>(n); }, error);
    // Reached only when the record's kind is none of the three, which can only come from the
    // stored record.
    default:
        error = QStringLiteral("--kind must be com, modem or tcp");
        return false;
    }
}

// Fills the record from the options; false with the reason when any value is out of range.
bool ApplyNetworkOptions(const CCliArgs& args, _PARAM_NET_DEV& net, QString& error)
{
    // The kind is resolved first because ApplyKindSettings, run last, chooses its checks from it.
    // "tcpip" is accepted as well as "tcp".
    if (const auto kind = args.Value(QStringLiteral("kind"))) {
        const QString k = kind->trimmed().toLower();
        if (k == QLatin1String("com"))
            net.type_connect = CONNECT_COM;
        else if (k == QLatin1String("modem"))
            net.type_connect = CONNECT_MODEM;
        else if (k == QLatin1String("tcp") || k == QLatin1String("tcpip"))
            net.type_connect = CONNECT_TCPIP;
        else {
            error = QStringLiteral("--kind must be com, modem or tcp");
            return false;
        }
    }
    if (const auto name = args.Value(QStringLiteral("name")))
        net.name = name->trimmed();
    // Checked even when --name is absent, so a default or stored name that fails IsTreeNameValid
    // also stops the command.
    if (!IsTreeNameValid(net.name)) {
        error = QStringLiteral("the network's name is empty or holds a control character (line break, tab)");
        return false;
    }
    if (const auto mode = args.Value(QStringLiteral("mode"))) {
        const QString m = mode->trimmed().toLower();
        if (m != QLatin1String("rtu") && m != QLatin1String("ascii")) {
            error = QStringLiteral("--mode must be rtu or ascii");
            return false;
        }
        // The record keeps 1 for RTU and 0 for ASCII framing.
        net.modbus_mode = m == QLatin1String("rtu") ? 1 : 0;
    }
    // Repeats are checked before the kind's own settings, so a bad --repeats is reported even if a
    // kind option is also wrong.
    return ApplyNumber(args, QStringLiteral("repeats"), 0, 50, [&](long long n) { net.cnt_rep = static_cast<uint8_t>(n); }, error)
        && ApplyKindSettings(args, net, error);
}

}  // namespace

std::set<QString> NetworkValueOptions()
{
    // The fifteen option names ApplyNetworkOptions and ApplyKindSettings look up with a value.
    return {QStringLiteral("name"),   QStringLiteral("mode"),      QStringLiteral("repeats"),   QStringLiteral("kind"),
            QStringLiteral("port"),   QStringLiteral("baud"),      QStringLiteral("parity"),    QStringLiteral("stop-bits"),
            QStringLiteral("answer-ms"), QStringLiteral("byte-ms"), QStringLiteral("ring-ms"),  QStringLiteral("phone"),
            QStringLiteral("ip"),     QStringLiteral("tcp-port"),  QStringLiteral("open-ms")};
}

QString NetworkHelp()
{
    return QString::fromUtf8(kNetworkHelp);
}

int NetworkAdd(CCliEnv& env, const CCliArgs& args)
{
    // The object id is parsed and every option is validated before the database is opened. A bad
    // option therefore fails without touching storage.
    const auto objId = ParseSingleId(args, QStringLiteral("object id"));
    if (!objId)
        return CLI_EXIT_FAILED;
    // A new record has no meaningful kind of its own, so --kind is required here but not in
    // NetworkSet.
    if (!args.Has(QStringLiteral("kind")))
        return Fail(QStringLiteral("a new network needs --kind com|modem|tcp"));
    _PARAM_NET_DEV net;
    // The default name is set before the options are applied, so --name replaces it and
    // IsTreeNameValid still has a value to check when --name is absent.
    net.name = QStringLiteral("Сеть приборов №");
    QString error;
    if (!ApplyNetworkOptions(args, net, error))
        return Fail(error);
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    QString name, comment;
    // Loads the object only to confirm it exists; its name and comment are discarded.
    if (!store.LoadObj(*objId, name, comment))
        return Fail(QStringLiteral("no object id %1").arg(*objId));
    // TreeAddExit turns the result of AddNet into the exit code.
    return TreeAddExit(store, store.AddNet(*objId, net));
}

int NetworkSet(CCliEnv& env, const CCliArgs& args)
{
    const auto netId = ParseSingleId(args, QStringLiteral("network id"));
    if (!netId)
        return CLI_EXIT_FAILED;
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    _PARAM_NET_DEV stored;
    if (!store.LoadNet(*netId, stored))
        return Fail(QStringLiteral("no network id %1").arg(*netId));
    // The options are applied to a copy, so the untouched stored record is still available for the
    // comparison below.
    _PARAM_NET_DEV net = stored;
    QString error;
    if (!ApplyNetworkOptions(args, net, error))
        return Fail(error);
    // When the options change no field, a note goes to stderr and the command succeeds without
    // calling UpdateNet.
    if (net == stored) {
        PrintErr(QStringLiteral("nothing changed"));
        return CLI_EXIT_OK;
    }
    return TreeEditExit(store, store.UpdateNet(*netId, net));
}
