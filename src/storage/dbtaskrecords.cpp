/*
 * Reads the settings of device networks and devices from the database into the parameter
 * structures. LoadNetRecord takes a network's name and mode, then its connection row, then the
 * settings groups of that connection. LoadDevRecord takes a device row and reports the network it
 * belongs to, and LoadDevTask joins the two for one device. LoadObjTasks walks objects, their
 * networks and their devices with three statements prepared once and re-run for each parent,
 * calling the two record loaders for every row. None of these methods writes to the database.
 */
#include "storage/dbquery_p.h"
#include "storage/prgsqlitedbdks.h"

using storage_detail::QueryById;
using storage_detail::RequeryById;

namespace {

// Columns 1..6 of a serial or modem settings row.
void ReadSerialGroup(const SQLite3::CSQLiteStatementQuery& query, CChannelParamCOM& group)
{
    // Each column is narrowed by its cast, so a stored 300 in column 1 becomes 44 in num_com.
    group.num_com = static_cast<uint8_t>(query.GetInt(1));
    group.baud = static_cast<uint32_t>(query.GetInt(2));
    group.paritet = static_cast<uint8_t>(query.GetInt(3));
    group.stop_bits = static_cast<uint8_t>(query.GetInt(4));
    group.del_answ = static_cast<uint32_t>(query.GetInt(5));
    group.del_bytes_max = static_cast<uint16_t>(query.GetInt(6));
}

// The settings rows of a connection fill their groups; a group without a row keeps the values
// of a new network. Column 0 of every row is the connection id.
void LoadConnGroups(SQLite3::CSQLiteDB& db, int64_t idConnect, _PARAM_NET_DEV& net)
{
    // One statement object serves all three lookups, and each lookup uses only the first row it
    // finds. All three tables are read whatever type_connect says, so a connection with rows in
    // several tables fills several groups.
    SQLite3::CSQLiteStatementQuery query(db);
    if (QueryById(query, "SELECT * FROM t_param_com WHERE id_connect=?;", idConnect))
        ReadSerialGroup(query, net.com);
    if (QueryById(query, "SELECT * FROM t_param_modem WHERE id_connect=?;", idConnect)) {
        ReadSerialGroup(query, net.modem);
        // Modem rows carry two columns past the serial group, 7 and 8.
        net.modem.del_ring = static_cast<uint32_t>(query.GetInt(7));
        net.modem.num_tel = query.GetString(8);
    }
    if (QueryById(query, "SELECT * FROM t_param_tcpip WHERE id_connect=?;", idConnect)) {
        net.tcpip.ip = query.GetString(1);
        net.tcpip.port = static_cast<uint16_t>(query.GetInt(2));
        net.tcpip.del_open = static_cast<uint16_t>(query.GetInt(3));
        net.tcpip.del_answ = static_cast<uint32_t>(query.GetInt(4));
        net.tcpip.del_bytes_max = static_cast<uint16_t>(query.GetInt(5));
    }
}

// A row loop that stopped on an error (the file locked by another program, say) has not
// seen every row; only the end of the rows counts as complete.
bool RanToEnd(const SQLite3::CSQLiteStatementQuery& query)
{
    return query.GetResult() == SQLITE_DONE;
}

} // namespace

// Builds into a local copy and assigns out only after both required rows are found, so out is
// unchanged on false; a missing settings row does not fail the call. id_net_dev is not filled
// here.
bool CPrgSQLiteDBDKS::LoadNetRecord(int idNetDev, _PARAM_NET_DEV& out)
{
    _PARAM_NET_DEV net;
    SQLite3::CSQLiteStatementQuery query(GetDB());
    if (!QueryById(query, "SELECT name, modbus_mode FROM t_net_dev WHERE id_net_dev=?;", idNetDev))
        return false;
    net.name = query.GetString(0);
    net.modbus_mode = query.GetInt(1);
    // Only the first connection row of the network is used.
    if (!QueryById(query, "SELECT id_connect, type_connect, cnt_rep FROM t_connect WHERE id_net_dev=?;",
                   idNetDev))
        return false;
    const int64_t idConnect = query.GetInt64(0);
    net.type_connect = query.GetInt(1);
    net.cnt_rep = static_cast<uint8_t>(query.GetInt(2));
    // This statement is finished before LoadConnGroups opens its own statement on the same
    // database.
    query.Finalize();
    LoadConnGroups(GetDB(), idConnect, net);
    out = net;
    return true;
}

// Writes dev and idNetDev only when the row exists. id_dev comes from the argument, not from the
// row, and the 64-bit network id is narrowed to int.
bool CPrgSQLiteDBDKS::LoadDevRecord(int idDev, _PARAM_IO_DEVICE& dev, int& idNetDev)
{
    SQLite3::CSQLiteStatementQuery query(GetDB());
    if (!QueryById(query, "SELECT id_net_dev, ser_num, type_dev, num_net FROM t_dev WHERE id_dev = ?;",
                   idDev))
        return false;
    idNetDev = static_cast<int>(query.GetInt64(0));
    dev.ser_num = query.GetString(1);
    dev.type_dev = static_cast<uint8_t>(query.GetInt(2));
    dev.num_net = static_cast<uint8_t>(query.GetInt(3));
    dev.id_dev = idDev;
    return true;
}

// The device is read first because its row names the network. task changes only when both reads
// succeed.
bool CPrgSQLiteDBDKS::LoadDevTask(int idDev, _PARAM_NET_DEV_TASK& task)
{
    _PARAM_IO_DEVICE dev;
    int idNetDev = 0;
    _PARAM_NET_DEV net;
    if (!LoadDevRecord(idDev, dev, idNetDev) || !LoadNetRecord(idNetDev, net))
        return false;
    task.net = net;
    task.dev = dev;
    return true;
}

// objs is cleared first, so after a false return it holds just the objects finished before the
// failure. Networks without devices, and objects left without networks, are not added.
bool CPrgSQLiteDBDKS::LoadObjTasks(CArrayEx<_PARAM_IO_OBJ>& objs)
{
    objs.clear();
    SQLite3::CSQLiteStatementQuery objQuery(GetDB());
    SQLite3::CSQLiteStatementQuery netQuery(GetDB());
    SQLite3::CSQLiteStatementQuery devQuery(GetDB());
    if (!objQuery.Prepare("SELECT id_obj_ctrl, name FROM t_obj_ctrl ORDER BY num_order, id_obj_ctrl;")
        || !netQuery.Prepare("SELECT id_net_dev FROM t_net_dev WHERE id_obj_ctrl=? "
                             "ORDER BY num_order, id_net_dev;")
        || !devQuery.Prepare("SELECT id_dev FROM t_dev WHERE id_net_dev=?;"))
        return false;
    // objQuery stays on its current row while the nested loops and the record loaders run other
    // statements on the same database.
    while (objQuery.Step()) {
        _PARAM_IO_OBJ obj;
        obj.id_obj_ctrl = static_cast<int>(objQuery.GetInt64(0));
        obj.name = objQuery.GetString(1);
        // RequeryById re-runs the prepared network statement for this object and reports whether a
        // first row exists; Step then fetches the rest.
        for (bool row = RequeryById(netQuery, obj.id_obj_ctrl); row; row = netQuery.Step()) {
            _PARAM_IO_NET_DEVICE_GROUP group;
            const int idNetDev = static_cast<int>(netQuery.GetInt64(0));
            if (!LoadNetRecord(idNetDev, group.net))
                return false;
            // LoadNetRecord does not set id_net_dev, so it is taken from the row here.
            group.net.id_net_dev = idNetDev;
            for (bool dev = RequeryById(devQuery, idNetDev); dev; dev = devQuery.Step()) {
                _PARAM_IO_DEVICE entry;
                // owner receives the network id, which this loop already has.
                int owner = 0;
                if (!LoadDevRecord(static_cast<int>(devQuery.GetInt64(0)), entry, owner))
                    return false;
                group.devices.push_back(entry);
            }
            // Checked after each inner loop, because Step returning false alone does not tell the
            // last row from an error.
            if (!RanToEnd(devQuery))
                return false;
            if (!group.devices.empty())
                obj.networks.push_back(std::move(group));
        }
        if (!RanToEnd(netQuery))
            return false;
        if (!obj.networks.empty())
            objs.push_back(std::move(obj));
    }
    return RanToEnd(objQuery);
}
