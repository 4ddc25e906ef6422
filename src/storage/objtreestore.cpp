/*
 * Loads the tree of objects, networks and devices and carries out the edits made on it. Each edit
 * clears the error state and checks the input text. It then opens a CWriteTransaction, tests for
 * clashes, writes, checks the change or reads back the new id, and commits last. Any failing step
 * records an ETreeEditError and a text through Fail, which GetLastErrorMessage turns into the
 * message shown. Methods returning int give the new id, or 0 on failure since Fail returns false.
 * A network edit writes t_net_dev, then t_connect, then through SaveConnParam the settings row of
 * its connection kind.
 */
#include "storage/objtreestore.h"

#include "storage/dbquery_p.h"
#include "storage/dialogqueries.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/treeinput.h"

#include <array>

using SQLite3::CSQLiteStatementQuery;
using storage_detail::CWriteTransaction;
using storage_detail::QueryById;
using storage_detail::RequeryById;
using storage_detail::StepChanged;
using storage_detail::StepDone;

// Returns false so a caller can end with return Fail(...); in the int-returning methods that false
// becomes 0.
bool CObjTreeStore::Fail(ETreeEditError error, const QString& text)
{
    m_lastError = error;
    m_lastErrorText = text;
    return false;
}

// sqlite3_errmsg describes the latest call on the connection, so this must run right after the
// failing call.
bool CObjTreeStore::FailDatabase()
{
    return Fail(ETreeEditError::Database, SQLite3::FromUtf8(sqlite3_errmsg(m_db.GetDB().GetHandle())));
}

// Every edit starts with this call, so the error state describes only the latest edit.
void CObjTreeStore::ClearError()
{
    m_lastError = ETreeEditError::None;
    m_lastErrorText.clear();
}

// Three statements are prepared once, and the inner two are re-run for each parent; a failed
// prepare gives an empty tree. Objects and networks with empty names are skipped along with
// everything below them. Devices with an empty serial number are left out, while networks without
// devices stay in.
std::vector<CTreeObjItem> CObjTreeStore::LoadTree()
{
    std::vector<CTreeObjItem> tree;
    CSQLiteStatementQuery objQuery(m_db.GetDB());
    CSQLiteStatementQuery netQuery(m_db.GetDB());
    CSQLiteStatementQuery devQuery(m_db.GetDB());
    if (!objQuery.Prepare("SELECT id_obj_ctrl, name FROM t_obj_ctrl;")
        || !netQuery.Prepare("SELECT id_net_dev, name FROM t_net_dev WHERE id_obj_ctrl = ?;")
        || !devQuery.Prepare("SELECT id_dev, ser_num, type_dev, num_net FROM t_dev WHERE id_net_dev = ?;"))
        return tree;
    while (objQuery.Step()) {
        CTreeObjItem obj{static_cast<int>(objQuery.GetInt64(0)), objQuery.GetString(1), {}};
        if (obj.name.isEmpty())
            continue;
        // RequeryById re-runs the network statement for this object and reports whether a first
        // row exists; Step fetches the following rows.
        for (bool row = RequeryById(netQuery, obj.id_obj_ctrl); row; row = netQuery.Step()) {
            CTreeNetItem net{static_cast<int>(netQuery.GetInt64(0)), netQuery.GetString(1), {}};
            if (net.name.isEmpty())
                continue;
            for (bool dev = RequeryById(devQuery, net.id_net_dev); dev; dev = devQuery.Step()) {
                CTreeDevItem item{static_cast<int>(devQuery.GetInt64(0)), devQuery.GetString(1),
                                  static_cast<uint8_t>(devQuery.GetInt(2)),
                                  static_cast<uint8_t>(devQuery.GetInt(3))};
                if (!item.ser_num.isEmpty())
                    net.devices.push_back(std::move(item));
            }
            obj.networks.push_back(std::move(net));
        }
        tree.push_back(std::move(obj));
    }
    return tree;
}

// The name test runs after the transaction opens, so it and the insert work on the same data.
// Returns the new id, or 0.
int CObjTreeStore::AddObj(const QString& name, const QString& comment)
{
    ClearError();
    if (!IsTreeNameValid(name))
        return Fail(ETreeEditError::NameInvalid);
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    if (CObjNameExistsQuery(m_db.GetDB()).IsObjNameExists(name))
        return Fail(ETreeEditError::NameTaken);
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare("INSERT INTO t_obj_ctrl(name, comment_dop) VALUES(?,?);") || !query.BindText(1, name)
        || !query.BindText(2, comment) || !StepChanged(query))
        return FailDatabase();
    // The new id is read back as the highest id among rows with this name and comment.
    if (!query.Prepare("SELECT max(id_obj_ctrl) FROM t_obj_ctrl WHERE name=? AND comment_dop=?;")
        || !query.BindText(1, name) || !query.BindText(2, comment) || !query.Step())
        return FailDatabase();
    const int id = query.GetInt(0);
    query.Finalize();
    if (!transaction.Commit())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    return id;
}

// The name test leaves out this object's own row, so keeping its name is allowed.
bool CObjTreeStore::UpdateObj(int idObj, const QString& name, const QString& comment)
{
    ClearError();
    if (!IsTreeNameValid(name))
        return Fail(ETreeEditError::NameInvalid);
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    if (CObjNameExistsQuery(m_db.GetDB(), idObj).IsObjNameExists(name))
        return Fail(ETreeEditError::NameTaken);
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare("UPDATE t_obj_ctrl SET name=?, comment_dop=? WHERE id_obj_ctrl=?;")
        || !query.BindText(1, name) || !query.BindText(2, comment) || !query.BindInt64(3, idObj)
        || !StepDone(query))
        return FailDatabase();
    // SQLite counts every row the UPDATE matched, even when the values are equal, so zero here
    // means no object has this id.
    if (sqlite3_changes(m_db.GetDB().GetHandle()) == 0)
        return Fail(ETreeEditError::NotFound);
    query.Finalize();
    return transaction.Commit() || Fail(ETreeEditError::Database, transaction.GetErrorText());
}

// name and comment are left unchanged when no row has the id.
bool CObjTreeStore::LoadObj(int idObj, QString& name, QString& comment)
{
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!QueryById(query, "SELECT name, comment_dop FROM t_obj_ctrl WHERE id_obj_ctrl=?;", idObj))
        return false;
    name = query.GetString(0);
    comment = query.GetString(1);
    return true;
}

// AddNet stores this text as the connection's name; a kind outside the three gets the placeholder
// text.
QString CObjTreeStore::GetConnectName(int typeConnect)
{
    switch (typeConnect) {
    case CONNECT_COM: return QStringLiteral("Соединение COM");
    case CONNECT_MODEM: return QStringLiteral("Соединение Модем");
    case CONNECT_TCPIP: return QStringLiteral("Соединение TCP/IP");
    default: return QStringLiteral("Соединение ?????");
    }
}

// Writes the network row, the connection row and the settings row in one transaction, and returns
// the network id or 0.
int CObjTreeStore::AddNet(int idObj, const _PARAM_NET_DEV& net)
{
    ClearError();
    if (!IsTreeNameValid(net.name))
        return Fail(ETreeEditError::NameInvalid);
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare("INSERT INTO t_net_dev(id_obj_ctrl, name, modbus_mode) VALUES(?,?,?);")
        || !query.BindInt64(1, idObj) || !query.BindText(2, net.name) || !query.BindInt(3, net.modbus_mode)
        || !StepChanged(query))
        return FailDatabase();
    // The highest network id under this object is taken as the row just inserted.
    const int64_t idNetDev = storage_detail::ScalarById(
        m_db.GetDB(), "SELECT max(id_net_dev) FROM t_net_dev WHERE id_obj_ctrl=?;", idObj);
    if (!query.Prepare("INSERT INTO t_connect(id_net_dev, name, type_connect, cnt_rep) VALUES(?,?,?,?);")
        || !query.BindInt64(1, idNetDev) || !query.BindText(2, GetConnectName(net.type_connect))
        || !query.BindInt(3, net.type_connect) || !query.BindInt(4, net.cnt_rep) || !StepChanged(query))
        return FailDatabase();
    query.Finalize();
    const int64_t idConnect = storage_detail::ScalarById(
        m_db.GetDB(), "SELECT max(id_connect) FROM t_connect WHERE id_net_dev=?;", idNetDev);
    // SaveConnParam has already recorded its own error.
    if (!SaveConnParam(idConnect, net))
        return false;
    if (!transaction.Commit())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    return static_cast<int>(idNetDev);
}

namespace {

// ?2..?7 of a serial or modem settings row.
bool BindSerialGroup(CSQLiteStatementQuery& query, const CChannelParamCOM& group)
{
    return query.BindInt(2, group.num_com) && query.BindInt64(3, group.baud) && query.BindInt(4, group.paritet)
        && query.BindInt(5, group.stop_bits) && query.BindInt64(6, group.del_answ)
        && query.BindInt(7, group.del_bytes_max);
}

} // namespace

// Replaces the settings row of the network's current connection kind, deleting and then inserting
// in a transaction of its own. Rows in the other kinds' tables are not touched. A kind outside the
// three returns true without opening a transaction.
bool CObjTreeStore::SaveConnParam(int64_t idConnect, const _PARAM_NET_DEV& net)
{
    ClearError();
    const char* deleteSql = nullptr;
    const char* insertSql = nullptr;
    switch (net.type_connect) {
    case CONNECT_COM:
        deleteSql = "DELETE FROM t_param_com WHERE id_connect=?;";
        insertSql = "INSERT INTO t_param_com (id_connect,num_com,baud,paritet,stop_bits,del_answ,del_bytes_max) "
                    "VALUES (?,?,?,?,?,?,?);";
        break;
    case CONNECT_MODEM:
        deleteSql = "DELETE FROM t_param_modem WHERE id_connect=?;";
        insertSql = "INSERT INTO t_param_modem (id_connect,num_com,baud,paritet,stop_bits,del_answ,del_bytes_max,"
                    "del_ring,num_tel) VALUES (?,?,?,?,?,?,?,?,?);";
        break;
    case CONNECT_TCPIP:
        deleteSql = "DELETE FROM t_param_tcpip WHERE id_connect=?;";
        insertSql = "INSERT INTO t_param_tcpip (id_connect,ip,port,del_open,del_answ,del_bytes_max) "
                    "VALUES (?,?,?,?,?,?);";
        break;
    default:
        // A network of no known kind has no settings row to write.
        return true;
    }
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    CSQLiteStatementQuery query(m_db.GetDB());
    // Deleting first leaves only the inserted row for this connection in this table.
    if (!query.Prepare(deleteSql) || !query.BindInt64(1, idConnect) || !StepDone(query))
        return FailDatabase();
    if (!query.Prepare(insertSql) || !query.BindInt64(1, idConnect))
        return FailDatabase();
    bool bound = false;
    // Only the three known kinds get here, so default binds the TCP/IP columns.
    switch (net.type_connect) {
    case CONNECT_COM:
        bound = BindSerialGroup(query, net.com);
        break;
    case CONNECT_MODEM:
        bound = BindSerialGroup(query, net.modem) && query.BindInt64(8, net.modem.del_ring)
            && query.BindText(9, net.modem.num_tel);
        break;
    default:
        bound = query.BindText(2, net.tcpip.ip) && query.BindInt(3, net.tcpip.port)
            && query.BindInt(4, net.tcpip.del_open) && query.BindInt64(5, net.tcpip.del_answ)
            && query.BindInt(6, net.tcpip.del_bytes_max);
        break;
    }
    if (!bound || !StepChanged(query))
        return FailDatabase();
    query.Finalize();
    return transaction.Commit() || Fail(ETreeEditError::Database, transaction.GetErrorText());
}

// Updates the network row, then its connection row, then the settings row. type_connect may
// change, in which case the settings go to the new kind's table.
bool CObjTreeStore::UpdateNet(int idNetDev, const _PARAM_NET_DEV& net)
{
    ClearError();
    if (!IsTreeNameValid(net.name))
        return Fail(ETreeEditError::NameInvalid);
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare("UPDATE t_net_dev SET name=?, modbus_mode=? WHERE id_net_dev=?;")
        || !query.BindText(1, net.name) || !query.BindInt(2, net.modbus_mode) || !query.BindInt64(3, idNetDev)
        || !StepDone(query))
        return FailDatabase();
    if (sqlite3_changes(m_db.GetDB().GetHandle()) == 0)
        return Fail(ETreeEditError::NotFound);
    query.Finalize();
    // The connection is found by the network id; its name column is not part of this update.
    const int64_t idConnect = storage_detail::ScalarById(
        m_db.GetDB(), "SELECT id_connect FROM t_connect WHERE id_net_dev=?;", idNetDev);
    if (!query.Prepare("UPDATE t_connect SET type_connect=?, cnt_rep=? WHERE id_connect=?;")
        || !query.BindInt(1, net.type_connect) || !query.BindInt(2, net.cnt_rep) || !query.BindInt64(3, idConnect)
        || !StepChanged(query))
        return FailDatabase();
    query.Finalize();
    if (!SaveConnParam(idConnect, net))
        return false;
    return transaction.Commit() || Fail(ETreeEditError::Database, transaction.GetErrorText());
}

// Delegates to the database class; LoadNetRecord leaves id_net_dev unset.
bool CObjTreeStore::LoadNet(int idNetDev, _PARAM_NET_DEV& net)
{
    return m_db.LoadNetRecord(idNetDev, net);
}

// The clash query for a new device counts any device of the same type with the same trimmed serial
// number, or any device of this network with the same address. Returns the new id, or 0.
int CObjTreeStore::AddDev(int idNetDev, const QString& serNum, uint8_t typeDev, uint8_t numNet)
{
    ClearError();
    if (!IsSerNumValid(serNum))
        return Fail(ETreeEditError::SerNumInvalid);
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    if (CDevExistsQuery(m_db.GetDB(), idNetDev).IsDevExists(numNet, serNum, typeDev))
        return Fail(ETreeEditError::DevClash);
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare("INSERT INTO t_dev(id_net_dev, ser_num, type_dev, num_net) VALUES(?,?,?,?);")
        || !query.BindInt64(1, idNetDev) || !query.BindText(2, serNum) || !query.BindInt(3, typeDev)
        || !query.BindInt(4, numNet) || !StepChanged(query))
        return FailDatabase();
    query.Finalize();
    // The highest device id in the network is taken as the new device.
    const int id = static_cast<int>(storage_detail::ScalarById(
        m_db.GetDB(), "SELECT max(id_dev) FROM t_dev WHERE id_net_dev=?;", idNetDev));
    if (!transaction.Commit())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    return id;
}

// No clash query runs here; a clash shows up as a failed UPDATE.
bool CObjTreeStore::UpdateDev(int idDev, const QString& serNum, uint8_t typeDev, uint8_t numNet)
{
    ClearError();
    if (!IsSerNumValid(serNum))
        return Fail(ETreeEditError::SerNumInvalid);
    CWriteTransaction transaction(m_db.GetDB());
    if (!transaction.IsOpen())
        return Fail(ETreeEditError::Database, transaction.GetErrorText());
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!query.Prepare("UPDATE t_dev SET ser_num=?, type_dev=?, num_net=? WHERE id_dev=?;")
        || !query.BindText(1, serNum) || !query.BindInt(2, typeDev) || !query.BindInt(3, numNet)
        || !query.BindInt64(4, idDev) || !StepDone(query))
        return sqlite3_extended_errcode(m_db.GetDB().GetHandle()) == SQLITE_CONSTRAINT_UNIQUE
            ? Fail(ETreeEditError::DevClash)
            : FailDatabase();
    if (sqlite3_changes(m_db.GetDB().GetHandle()) == 0)
        return Fail(ETreeEditError::NotFound);
    query.Finalize();
    return transaction.Commit() || Fail(ETreeEditError::Database, transaction.GetErrorText());
}

// The outputs are set only when the row exists; type and address are narrowed to bytes.
bool CObjTreeStore::LoadDev(int idDev, QString& serNum, uint8_t& typeDev, uint8_t& numNet)
{
    CSQLiteStatementQuery query(m_db.GetDB());
    if (!QueryById(query, "SELECT ser_num, type_dev, num_net FROM t_dev WHERE id_dev = ?;", idDev))
        return false;
    serNum = query.GetString(0);
    typeDev = static_cast<uint8_t>(query.GetInt(1));
    numNet = static_cast<uint8_t>(query.GetInt(2));
    return true;
}

// Proposes the address after the highest one in the network. No devices, where max is NULL, or a
// failed query gives 1; a highest of 10 gives 11.
uint8_t CObjTreeStore::GetNewNetAddr(int idNetDev)
{
    CSQLiteStatementQuery query(m_db.GetDB());
    uint8_t highest = 0;
    if (QueryById(query, "SELECT max(num_net) FROM t_dev WHERE id_net_dev = ?;", idNetDev)
        && !query.IsNull(0))
        highest = static_cast<uint8_t>(query.GetInt(0));
    // At 246 or above the highest value is returned unchanged, so 246 gives 246.
    return highest < 246 ? static_cast<uint8_t>(highest + 1) : highest;
}

// Database and None share the generic text with the stored SQLite text; after ClearError that text
// is empty.
QString CObjTreeStore::GetLastErrorMessage() const
{
    switch (m_lastError) {
    case ETreeEditError::NameInvalid:
        return QStringLiteral("Название не задано или содержит недопустимые символы.");
    case ETreeEditError::NameTaken:
        return QStringLiteral("Объект учёта с таким названием уже есть в базе данных.");
    case ETreeEditError::SerNumInvalid:
        return QStringLiteral("Серийный номер должен содержать от 6 до 10 допустимых символов.");
    case ETreeEditError::DevClash:
        return QStringLiteral("Устройство этого типа с таким серийным номером уже есть в базе данных, "
                              "или сетевой адрес уже занят в этой сети приборов.");
    case ETreeEditError::NotFound:
        return QStringLiteral("Элемент не найден в базе данных: возможно, его удалила другая программа.");
    case ETreeEditError::Database:
    case ETreeEditError::None:
        break;
    }
    return QStringLiteral("Не удалось записать изменения в базу данных:\n%1").arg(m_lastErrorText);
}
