/*
 * Implements the commands that show and edit the object tree stored in the database: objects,
 * their device networks and the regulators on each network. Each handler checks its positional id
 * and options, opens the database, and loads the current item through CObjTreeStore to confirm it
 * exists. Only then does it add, update or delete the item, reading the store's last error to turn
 * name and device clashes into specific messages. Deletion at all three levels goes through
 * DeleteTreeItem, and TreeCommands gathers the handlers with their usage and help.
 */
#include "treeeditexit.h"
#include "commands.h"

#include "device/modeltable.h"
#include "storage/dialogqueries.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/treeinput.h"

#include <optional>

namespace {

QString DeviceText(const CTreeDevItem& d)
{
    return TreeDeviceText(d.type_dev, d.num_net, d.ser_num);
}

QString ConnectionText(const _PARAM_NET_DEV& n)
{
    // Builds the connection part by kind; e.g. a COM network on port 3 at 9600 gives "COM3, 9600
    // бит/с". It then adds the framing (RTU when modbus_mode is nonzero, ASCII otherwise) and the
    // repeat count, giving "COM3, 9600 бит/с, RTU, повторов 3".
    QString kind;
    switch (n.type_connect) {
    case CONNECT_COM:
        kind = QStringLiteral("COM%1, %2 бит/с").arg(n.com.num_com).arg(n.com.baud);
        break;
    case CONNECT_MODEM:
        kind = QStringLiteral("модем COM%1, тел. %2").arg(n.modem.num_com).arg(n.modem.num_tel);
        break;
    case CONNECT_TCPIP:
        kind = QStringLiteral("TCP/IP %1:%2").arg(n.tcpip.ip).arg(n.tcpip.port);
        break;
    // An unknown connection kind still gets a line, with a text saying no connection is set.
    default:
        kind = QStringLiteral("соединение не задано");
        break;
    }
    return QStringLiteral("%1, %2, повторов %3").arg(kind, n.modbus_mode ? QStringLiteral("RTU") : QStringLiteral("ASCII")).arg(n.cnt_rep);
}

int RunTree(CCliEnv& env, const CCliArgs& args)
{
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("\"tree\" takes no arguments"));
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    for (const CTreeObjItem& obj : store.LoadTree()) {
        PrintOut(QStringLiteral("[%1] %2").arg(obj.id_obj_ctrl).arg(obj.name));
        for (const CTreeNetItem& net : obj.networks) {
            _PARAM_NET_DEV rec;
            // When the network record cannot be loaded, the connection text is empty and the line
            // shows empty parentheses.
            const QString conn = store.LoadNet(net.id_net_dev, rec) ? ConnectionText(rec) : QString();
            PrintOut(QStringLiteral("  [%1] %2 (%3)").arg(net.id_net_dev).arg(net.name, conn));
            for (const CTreeDevItem& dev : net.devices)
                PrintOut(QStringLiteral("    [%1] %2").arg(dev.id_dev).arg(DeviceText(dev)));
        }
    }
    return CLI_EXIT_OK;
}

// The network address of --address (1..247), or `otherwise` when the option is not given;
// nothing after reporting a bad value.
std::optional<uint8_t> AddressOption(const CCliArgs& args, uint8_t otherwise)
{
    const auto text = args.Value(QStringLiteral("address"));
    if (!text)
        return otherwise;
    const auto v = ParseWholeNumber(*text, 1, 247);
    if (!v) {
        Fail(QStringLiteral("--address must be 1..247"));
        return std::nullopt;
    }
    return static_cast<uint8_t>(*v);
}

// Used for every DevClash result, so its text names both kinds of clash: the same model and serial
// number, or an address already used in the network.
int FailClash(int type_dev, const QString& serial, unsigned address)
{
    return Fail(QStringLiteral("clash: a device %1 № %2 exists already, or address %3 is taken in the network")
                    .arg(GetDevTypeName(type_dev), serial)
                    .arg(address));
}

int FailSerial()
{
    return Fail(QStringLiteral("--serial needs %1 to %2 characters and no control characters")
                    .arg(kSerNumMinLength)
                    .arg(kSerNumMaxLength));
}

// ---- objects ----

int RunObjectAdd(CCliEnv& env, const CCliArgs& args)
{
    if (args.Positional().size() != 1)
        return Fail(QStringLiteral("expected the object's name"));
    // The name is trimmed before the check and the store call. Uniqueness is left to AddObj, whose
    // NameTaken error is checked right after it; every other outcome goes to TreeAddExit with the
    // returned id.
    const QString name = args.Positional().front().trimmed();
    const QString comment = args.ValueOr(QStringLiteral("comment"), QString()).trimmed();
    if (!IsTreeNameValid(name))
        return Fail(QStringLiteral("the object's name is empty or holds a control character (line break, tab)"));
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    const int id = store.AddObj(name, comment);
    if (store.GetLastError() == ETreeEditError::NameTaken)
        return Fail(QStringLiteral("an object named \"%1\" exists already").arg(name));
    return TreeAddExit(store, id);
}

int RunObjectSet(CCliEnv& env, const CCliArgs& args)
{
    const auto id = ParseSingleId(args, QStringLiteral("object id"));
    if (!id)
        return CLI_EXIT_FAILED;
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    QString name;
    QString comment;
    if (!store.LoadObj(*id, name, comment))
        return Fail(QStringLiteral("no object with id %1").arg(*id));
    // Options not given keep the loaded values, so --name alone leaves the comment as stored.
    const QString newName = args.ValueOr(QStringLiteral("name"), name).trimmed();
    const QString newComment = args.ValueOr(QStringLiteral("comment"), comment).trimmed();
    if (!IsTreeNameValid(newName))
        return Fail(QStringLiteral("the object's name is empty or holds a control character (line break, tab)"));
    // The comparison is with the trimmed stored values. A stored name " Boiler " with no options
    // trims to "Boiler" on both sides, so nothing is written and the command still succeeds, with
    // the note on stderr.
    if (newName == name.trimmed() && newComment == comment.trimmed()) {
        PrintErr(QStringLiteral("nothing changed"));
        return CLI_EXIT_OK;
    }
    const bool done = store.UpdateObj(*id, newName, newComment);
    if (store.GetLastError() == ETreeEditError::NameTaken)
        return Fail(QStringLiteral("an object named \"%1\" exists already").arg(newName));
    return TreeEditExit(store, done);
}

// Deletes an item; with dependent data only when --yes confirms the question.
int DeleteTreeItem(CCliEnv& env, const CCliArgs& args, int level, const QString& what)
{
    const auto id = ParseSingleId(args, what);
    if (!id)
        return CLI_EXIT_FAILED;
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    // Only the loader of the given level runs. typeDev is filled by LoadDev alone and stays 0 for
    // objects and networks, and that value is passed to HasDependentData and DeleteItem.
    bool found = false;
    uint8_t typeDev = 0;
    QString s1, s2;
    _PARAM_NET_DEV net;
    uint8_t numNet = 0;
    if (level == TREE_LEVEL_OBJ)
        found = store.LoadObj(*id, s1, s2);
    else if (level == TREE_LEVEL_NET)
        found = store.LoadNet(*id, net);
    else
        found = store.LoadDev(*id, s1, typeDev, numNet);
    if (!found)
        return Fail(QStringLiteral("no %1 %2").arg(what).arg(*id));
    // Without --yes, an item with dependent data is kept: the store's question is printed on
    // stderr and the command fails.
    if (store.HasDependentData(level, *id, typeDev) && !args.Has(QStringLiteral("yes"))) {
        PrintErr(CObjTreeStore::GetDeleteQuestion(level));
        return Fail(QStringLiteral("not deleted; repeat with --yes to confirm"));
    }
    if (!store.DeleteItem(level, *id, typeDev)) {
        // Any failure not marked as a database error is reported as a device of an unknown model.
        const QString reason = store.GetLastError() == ETreeEditError::Database
            ? store.GetLastErrorText() + QStringLiteral("; another program may be using the database")
            : QStringLiteral("a device of an unknown model is not deleted");
        return Fail(QStringLiteral("%1 %2 could not be deleted: %3").arg(what).arg(*id).arg(reason));
    }
    return CLI_EXIT_OK;
}

int RunObjectRm(CCliEnv& env, const CCliArgs& args)
{
    return DeleteTreeItem(env, args, TREE_LEVEL_OBJ, QStringLiteral("object id"));
}

int RunNetworkRm(CCliEnv& env, const CCliArgs& args)
{
    return DeleteTreeItem(env, args, TREE_LEVEL_NET, QStringLiteral("network id"));
}

int RunDeviceRm(CCliEnv& env, const CCliArgs& args)
{
    return DeleteTreeItem(env, args, TREE_LEVEL_DEV, QStringLiteral("device id"));
}

// ---- devices ----

std::optional<int> ParseModel(const QString& text)
{
    // A number in range is taken as the model code. Any other text is matched, ignoring case and
    // surrounding blanks, against the model names for codes 1 to DEV_TYPE_COUNT; no match gives
    // nullopt.
    if (const auto code = ParseWholeNumber(text, 1, DEV_TYPE_COUNT))
        return static_cast<int>(*code);
    for (int t = 1; t <= DEV_TYPE_COUNT; ++t)
        if (GetDevTypeName(t).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

int RunDeviceAdd(CCliEnv& env, const CCliArgs& args)
{
    const auto netId = ParseSingleId(args, QStringLiteral("network id"));
    if (!netId)
        return CLI_EXIT_FAILED;
    // Serial and model are checked before the database is opened, so bad options fail without
    // touching it.
    const QString serial = args.ValueOr(QStringLiteral("serial"), QString()).trimmed();
    if (!IsSerNumValid(serial))
        return FailSerial();
    const auto model = ParseModel(args.ValueOr(QStringLiteral("model"), QString()));
    if (!model)
        return Fail(QStringLiteral("--model needs a model code 1..7 or a model name such as RZK-04M-03"));
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    _PARAM_NET_DEV net;
    if (!store.LoadNet(*netId, net))
        return Fail(QStringLiteral("no network id %1").arg(*netId));
    // GetNewNetAddr is evaluated as the argument even when --address is given; its result is then
    // discarded.
    const auto address = AddressOption(args, store.GetNewNetAddr(*netId));
    if (!address)
        return CLI_EXIT_FAILED;
    const int id = store.AddDev(*netId, serial, static_cast<uint8_t>(*model), *address);
    // The address in the clash message is either the one given or the one chosen by default.
    if (store.GetLastError() == ETreeEditError::DevClash)
        return FailClash(*model, serial, *address);
    return TreeAddExit(store, id);
}

int RunDeviceSet(CCliEnv& env, const CCliArgs& args)
{
    const auto devId = ParseSingleId(args, QStringLiteral("device id"));
    if (!devId)
        return CLI_EXIT_FAILED;
    CPrgSQLiteDBDKS* db = env.OpenDb(false);
    if (!db)
        return CLI_EXIT_FAILED;
    CObjTreeStore store(*db);
    QString serial;
    uint8_t type = 0;
    uint8_t address = 0;
    _PARAM_IO_DEVICE rec;
    int netId = 0;
    // Both reads are needed: LoadDev gives the serial, model and address, and LoadDevRecord gives
    // the id of the network, which the clash query needs.
    if (!store.LoadDev(*devId, serial, type, address) || !db->LoadDevRecord(*devId, rec, netId))
        return Fail(QStringLiteral("no device id %1").arg(*devId));
    const QString newSerial = args.ValueOr(QStringLiteral("serial"), serial).trimmed();
    const auto changedAddress = AddressOption(args, address);
    if (!changedAddress)
        return CLI_EXIT_FAILED;
    // The address is checked before the serial, so when both are bad only the address error is
    // shown.
    const uint8_t newAddress = *changedAddress;
    if (!IsSerNumValid(newSerial))
        return FailSerial();
    if (newSerial == serial && newAddress == address) {
        PrintErr(QStringLiteral("nothing changed"));
        return CLI_EXIT_OK;
    }
    // The query is built with the device's current address and serial and asked about the new pair
    // with the unchanged model. A clash found here is refused before any write, and UpdateDev may
    // still report DevClash after it.
    if (CDevExistsQuery(db->GetDB(), netId, address, serial).IsDevExists(newAddress, newSerial, type))
        return FailClash(type, newSerial, newAddress);
    const bool done = store.UpdateDev(*devId, newSerial, type, newAddress);
    if (store.GetLastError() == ETreeEditError::DevClash)
        return FailClash(type, newSerial, newAddress);
    return TreeEditExit(store, done);
}

}  // namespace

// Example: a model named N at address 17 with serial 123456 gives "N 017 № 123456"; the address is
// zero-padded to three digits.
QString TreeDeviceText(int type_dev, unsigned num_net, const QString& ser_num)
{
    return GetDevTypeName(type_dev) + QString::asprintf(" %03u № ", num_net) + ser_num;
}

int NetworkAdd(CCliEnv& env, const CCliArgs& args);
int NetworkSet(CCliEnv& env, const CCliArgs& args);
std::set<QString> NetworkValueOptions();
QString NetworkHelp();

std::vector<SCliCommand> TreeCommands()
{
    // The three rm commands share this help text, and network add and set share NetworkHelp and
    // NetworkValueOptions.
    const QString rmHelp = QStringLiteral(
        "An item with stored data or items below it is deleted only with --yes; everything\n"
        "below it and all its stored data go with it.");
    // Each entry lists name, usage, summary and help, then the options that take a value (read
    // with Value), the bare switches (read with Has), and the handler.
    return {
        {QStringLiteral("tree"), QString(), QStringLiteral("print objects, networks and devices with their ids"), QString(), {}, {}, RunTree},
        {QStringLiteral("object add"), QStringLiteral("NAME [--comment TEXT]"), QStringLiteral("add a control object; prints its id"),
         QStringLiteral("Object names are unique, compared without regard to letter case and surrounding blanks."),
         {QStringLiteral("comment")}, {}, RunObjectAdd},
        {QStringLiteral("object set"), QStringLiteral("ID [--name NAME] [--comment TEXT]"), QStringLiteral("rename an object or change its comment"),
         QString(), {QStringLiteral("name"), QStringLiteral("comment")}, {}, RunObjectSet},
        {QStringLiteral("object rm"), QStringLiteral("ID [--yes]"), QStringLiteral("delete an object"), rmHelp, {}, {QStringLiteral("yes")}, RunObjectRm},
        {QStringLiteral("network add"), QStringLiteral("OBJECT_ID --kind com|modem|tcp [settings]"),
         QStringLiteral("add a device network to an object; prints its id"), NetworkHelp(), NetworkValueOptions(), {}, NetworkAdd},
        {QStringLiteral("network set"), QStringLiteral("ID [settings]"), QStringLiteral("change a network's name, framing, repeats or connection"),
         NetworkHelp(), NetworkValueOptions(), {}, NetworkSet},
        {QStringLiteral("network rm"), QStringLiteral("ID [--yes]"), QStringLiteral("delete a network"), rmHelp, {}, {QStringLiteral("yes")}, RunNetworkRm},
        {QStringLiteral("device add"), QStringLiteral("NETWORK_ID --serial SER --model MODEL [--address N]"),
         QStringLiteral("add a regulator to a network; prints its id"),
         QStringLiteral("MODEL is a code 1..7 or a name: RZK-04M-03 (1), RZK-05M-03 (2), RZK-04M-32 (3),\n"
                        "RZK-05M-32 (4), RZK-17M-32 (5), RZK-04P-03 (6), RZK-04M-36 (7).\n"
                        "The serial number has 6 to 10 characters; the address is 1..247 (by default the\n"
                        "next free one). A model and serial number pair, and an address within a network,\n"
                        "are unique."),
         {QStringLiteral("serial"), QStringLiteral("model"), QStringLiteral("address")}, {}, RunDeviceAdd},
        {QStringLiteral("device set"), QStringLiteral("ID [--serial SER] [--address N]"),
         QStringLiteral("change a regulator's serial number or address (the model stays)"), QString(),
         {QStringLiteral("serial"), QStringLiteral("address")}, {}, RunDeviceSet},
        {QStringLiteral("device rm"), QStringLiteral("ID [--yes]"), QStringLiteral("delete a regulator"), rmHelp, {}, {QStringLiteral("yes")}, RunDeviceRm},
    };
}
