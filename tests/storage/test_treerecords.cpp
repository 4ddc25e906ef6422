// Objects, networks and devices of the tree, the uniqueness tests and the task records.
#include "storagetestutil.h"

#include "storage/dialogqueries.h"
#include "storage/objtreestore.h"

using namespace storage_test;

namespace {

// Adds a tree store and helpers for networks, counts and raw SQL. The raw SQL sets up rows the
// store itself will not write.
class TreeTest : public CDatabaseTest
{
protected:
    // Builds a network of the given kind with 3 repeats; every other field keeps its default.
    _PARAM_NET_DEV Net(const QString& name, int kind)
    {
        _PARAM_NET_DEV net;
        net.name = name;
        net.type_connect = kind;
        net.cnt_rep = 3;
        return net;
    }
    int AddNet(int idObj, const QString& name, int kind = CONNECT_TCPIP)
    {
        return m_tree.AddNet(idObj, Net(name, kind));
    }
    int64_t Count(const char* sql) { return ScalarInt(Conn(), sql); }
    // An ASSERT failing here ends only this helper, not the calling test; the failure is still
    // recorded with SQLite's text.
    void Exec(const QByteArray& sql)
    {
        SQLite3::CSQLiteStatementExec exec(Conn());
        ASSERT_TRUE(exec.Exec(sql)) << exec.GetErrorText().toStdString();
    }

    CObjTreeStore m_tree{m_db};
};

} // namespace

TEST_F(TreeTest, ObjectsAreAddedReadBackAndChanged)
{
    const int id = m_tree.AddObj(QStringLiteral("Котельная №1"), QString());
    ASSERT_GT(id, 0);
    // The comment starts as "stale" to show that LoadObj overwrites it with the empty stored
    // value.
    QString name, comment = QStringLiteral("stale");
    ASSERT_TRUE(m_tree.LoadObj(id, name, comment));
    EXPECT_EQ(name, QStringLiteral("Котельная №1"));
    EXPECT_TRUE(comment.isEmpty());
    // An empty comment is stored as text, not NULL (typeof would give "null"), and num_order
    // starts at 0, giving "text0".
    EXPECT_EQ(Scalar(Conn(), "SELECT typeof(comment_dop) || num_order FROM t_obj_ctrl;"), QByteArray("text0"));

    const int second = m_tree.AddObj(QStringLiteral("Школа"), QStringLiteral("ул. Ленина"));
    EXPECT_GT(second, id);
    // The return value is not checked; LoadObj below shows whether the update happened.
    m_tree.UpdateObj(id, QStringLiteral("Котельная №2"), QStringLiteral("новая"));
    ASSERT_TRUE(m_tree.LoadObj(id, name, comment));
    EXPECT_EQ(name + comment, QStringLiteral("Котельная №2новая"));
    EXPECT_FALSE(m_tree.LoadObj(second + 100, name, comment));
}

TEST_F(TreeTest, NetworkKeepsOneConnectionRowNamedByTheKindItWasAddedWith)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    // CONNECT_NONE and the unlisted code 7 are expected to get the same connection name.
    const struct { int kind; const char* name; } kinds[] = {
        {CONNECT_COM, "Соединение COM"}, {CONNECT_MODEM, "Соединение Модем"},
        {CONNECT_TCPIP, "Соединение TCP/IP"}, {CONNECT_NONE, "Соединение ?????"}, {7, "Соединение ?????"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const int id = AddNet(obj, QStringLiteral("Сеть %1").arg(k.kind), k.kind);
        SQLite3::CSQLiteStatementQuery query(Conn());
        // count(*) makes this an aggregate, so one row comes back even when nothing matches. The
        // count of 1 then shows exactly one connection row per network.
        ASSERT_TRUE(query.Prepare("SELECT name, type_connect, cnt_rep, count(*) FROM t_connect WHERE id_net_dev=?;"));
        ASSERT_TRUE(query.BindInt64(1, id));
        ASSERT_TRUE(query.Step());
        EXPECT_EQ(query.GetText(0), QByteArray(k.name));
        EXPECT_EQ(query.GetInt(1), k.kind);
        EXPECT_EQ(query.GetInt(2), 3);
        EXPECT_EQ(query.GetInt(3), 1);
    }
    // Unknown kinds write no settings row; each known kind wrote exactly one.
    EXPECT_EQ(Count("SELECT (SELECT count(*) FROM t_param_com) * 100 + (SELECT count(*) FROM t_param_modem) * 10"
                    " + (SELECT count(*) FROM t_param_tcpip);"),
              111);
}

TEST_F(TreeTest, GroupsNeverSavedReadBackWithTheValuesOfANewNetwork)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    _PARAM_NET_DEV saved = Net(QStringLiteral("Сеть TCP"), CONNECT_TCPIP);
    // Edge values: 0 for modbus_mode and del_open, 70000 above the 16-bit range for del_answ, and
    // 65535, the 16-bit maximum, for del_bytes_max.
    saved.modbus_mode = 0;
    saved.tcpip.ip = QStringLiteral("127.0.0.1");
    saved.tcpip.port = 502;
    saved.tcpip.del_open = 0;
    saved.tcpip.del_answ = 70000;
    saved.tcpip.del_bytes_max = 65535;
    const int id = m_tree.AddNet(obj, saved);

    _PARAM_NET_DEV loaded;
    // Preset to 99 so the check below shows LoadNet writes 0 over it.
    loaded.id_net_dev = 99;
    ASSERT_TRUE(m_tree.LoadNet(id, loaded));
    EXPECT_TRUE(loaded == saved);
    EXPECT_EQ(loaded.modbus_mode, 0);
    EXPECT_EQ(loaded.tcpip.del_answ, 70000u);
    EXPECT_EQ(loaded.tcpip.del_bytes_max, 65535);
    EXPECT_EQ(loaded.id_net_dev, 0) << "set only for status lists";
    // A default-constructed network serves as the reference for the COM group, which was never
    // saved.
    const _PARAM_NET_DEV fresh;
    EXPECT_EQ(loaded.modem.baud, 9600u);
    EXPECT_EQ(loaded.modem.del_answ, 5000u);
    EXPECT_EQ(loaded.modem.del_bytes_max, 300);
    EXPECT_EQ(loaded.modem.del_ring, 30000u);
    EXPECT_TRUE(loaded.modem.num_tel.isEmpty());
    EXPECT_TRUE(loaded.com.SerialEquals(fresh.com));
    EXPECT_EQ(loaded.com.baud, 115200u);

    _PARAM_NET_DEV missing;
    missing.name = QStringLiteral("untouched");
    // A failed load leaves every field of the target as it was.
    EXPECT_FALSE(m_tree.LoadNet(id + 100, missing));
    EXPECT_EQ(missing.name, QStringLiteral("untouched"));
}

TEST_F(TreeTest, KindSwitchKeepsTheOldSettingsRow)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    _PARAM_NET_DEV net = Net(QStringLiteral("Сеть"), CONNECT_COM);
    net.com.num_com = 4;
    net.com.baud = 19200;
    net.com.paritet = 2;
    net.com.stop_bits = 2;
    const int id = m_tree.AddNet(obj, net);

    // The kind changes from COM to TCP/IP, and name and repeats change with it.
    net.type_connect = CONNECT_TCPIP;
    net.name = QStringLiteral("Сеть TCP");
    net.cnt_rep = 5;
    net.tcpip.ip = QStringLiteral("localhost");
    m_tree.UpdateNet(id, net);
    net.tcpip.port = 4001;
    m_tree.UpdateNet(id, net);  // the row of the kind is rewritten, not added

    // The switch added one TCP/IP row and kept the COM row. The connection name keeps the kind the
    // network was added with.
    EXPECT_EQ(Count("SELECT count(*) FROM t_param_com;"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM t_param_tcpip;"), 1);
    EXPECT_EQ(Scalar(Conn(), "SELECT name FROM t_connect;"), QByteArray("Соединение COM"));
    _PARAM_NET_DEV loaded;
    ASSERT_TRUE(m_tree.LoadNet(id, loaded));
    EXPECT_EQ(loaded.type_connect, CONNECT_TCPIP);
    EXPECT_EQ(loaded.cnt_rep, 5);
    EXPECT_EQ(loaded.name, QStringLiteral("Сеть TCP"));
    EXPECT_EQ(loaded.tcpip.ip, QStringLiteral("localhost"));
    EXPECT_EQ(loaded.tcpip.port, 4001);
    EXPECT_TRUE(loaded.com.SerialEquals(net.com)) << "serial group still read from its old row";
}

TEST_F(TreeTest, ModemGroupRoundTripsWithItsTelephoneNumber)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    _PARAM_NET_DEV net = Net(QStringLiteral("Модемная"), CONNECT_MODEM);
    net.modem.num_com = 2;
    net.modem.del_ring = 45000;
    // Punctuation, spaces and a letter in the number must come back unchanged.
    net.modem.num_tel = QStringLiteral("8-(017)-123-45-67 W");
    const int id = m_tree.AddNet(obj, net);
    _PARAM_NET_DEV loaded;
    ASSERT_TRUE(m_tree.LoadNet(id, loaded));
    EXPECT_TRUE(loaded == net);
    EXPECT_EQ(loaded.modem.num_tel, net.modem.num_tel);
}

TEST_F(TreeTest, NewAddressProposals)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int net = AddNet(obj, QStringLiteral("Сеть"));
    EXPECT_EQ(m_tree.GetNewNetAddr(net), 1);
    // Highest address taken after each add and the expected proposal. While the highest plus one
    // stays at most 246, that is proposed; past it the highest address itself is answered (246
    // gives 246, 247 gives 247).
    const struct { int addr; int proposal; } cases[] = {{1, 2}, {245, 246}, {246, 246}, {247, 247}};
    int k = 0;
    for (const auto& c : cases) {
        // k makes serial numbers 100000 to 100003, six digits each, so no add is refused as a
        // clash or invalid.
        m_tree.AddDev(net, QStringLiteral("10000%1").arg(k++), 1, static_cast<uint8_t>(c.addr));
        EXPECT_EQ(m_tree.GetNewNetAddr(net), c.proposal) << "highest " << c.addr;
    }
}

TEST_F(TreeTest, DevicesAreAddedChangedAndReadBack)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int net = AddNet(obj, QStringLiteral("Сеть"));
    const int id = m_tree.AddDev(net, QStringLiteral("123456"), 3, 17);
    ASSERT_GT(id, 0);
    QString ser;
    uint8_t type = 0, addr = 0;
    ASSERT_TRUE(m_tree.LoadDev(id, ser, type, addr));
    EXPECT_EQ(ser, QStringLiteral("123456"));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(addr, 17);
    m_tree.UpdateDev(id, QStringLiteral("654321"), 7, 247);
    ASSERT_TRUE(m_tree.LoadDev(id, ser, type, addr));
    // The serial number, model and address are concatenated: "654321", "7" and "247".
    EXPECT_EQ(ser + QString::number(type) + QString::number(addr), QStringLiteral("6543217247"));

    // A clash leaves the rows unchanged and the insert answers no id.
    EXPECT_EQ(m_tree.AddDev(net, QStringLiteral("654321"), 7, 5), 0);
    EXPECT_EQ(m_tree.GetLastError(), ETreeEditError::DevClash);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 1);
    EXPECT_FALSE(m_tree.LoadDev(id + 1, ser, type, addr));
}

TEST_F(TreeTest, NewDeviceClashRules)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int netA = AddNet(obj, QStringLiteral("A"));
    const int netB = AddNet(obj, QStringLiteral("B"));
    m_tree.AddDev(netA, QStringLiteral("123456"), 2, 10);

    // Each query is bound to one network; address clashes count only within it, while model and
    // serial number clashes count in any network.
    CDevExistsQuery inB(Conn(), netB);
    CDevExistsQuery inA(Conn(), netA);
    const struct { CDevExistsQuery* query; int addr; const char* ser; int type; bool clash; } cases[] = {
        {&inB, 10, "123456", 2, true},     // same model and serial number anywhere
        {&inB, 10, "  123456 ", 2, true},  // compared trimmed
        {&inB, 10, "123456", 3, false},    // another model may share the number
        {&inB, 11, "999999", 2, false},
        {&inA, 10, "999999", 5, true},     // same address in the same network
        {&inA, 11, "999999", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ser);
        SCOPED_TRACE(c.addr);
        EXPECT_EQ(c.query->IsDevExists(static_cast<uint8_t>(c.addr), QString::fromLatin1(c.ser),
                                       static_cast<uint8_t>(c.type)),
                  c.clash);
    }
}

// While another connection holds the file locked the test cannot run; free values must not
// pass then, or the dialog would let the user store a device the test never checked.
TEST_F(TreeTest, DeviceClashTestThatCannotRunCountsAsAClash)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int net = AddNet(obj, QStringLiteral("A"));
    m_tree.AddDev(net, QStringLiteral("111111"), 1, 1);
    CDevExistsQuery adding(Conn(), net);
    // The extra arguments describe the device being edited, its address 1 and serial number, so
    // keeping that serial number while moving to address 2 is no clash.
    CDevExistsQuery changing(Conn(), net, 1, QStringLiteral("111111"));
    ASSERT_FALSE(adding.IsDevExists(2, QStringLiteral("222222"), 1));
    ASSERT_FALSE(changing.IsDevExists(2, QStringLiteral("111111"), 1));

    SQLite3::CSQLiteDB other;
    ASSERT_TRUE(other.Open(Path("test.sqlite").toUtf8()));
    SQLite3::CSQLiteStatementExec lock(other);
    ASSERT_TRUE(lock.Exec("BEGIN EXCLUSIVE;")) << lock.GetErrorText().toStdString();
    // With the file locked, both queries answer clash for values that were free a moment earlier.
    EXPECT_TRUE(adding.IsDevExists(2, QStringLiteral("222222"), 1));
    EXPECT_TRUE(changing.IsDevExists(2, QStringLiteral("111111"), 1));

    ASSERT_TRUE(lock.Exec("ROLLBACK;"));
    EXPECT_FALSE(adding.IsDevExists(2, QStringLiteral("222222"), 1)) << "usable again once the lock is gone";
}

TEST_F(TreeTest, ChangedDeviceClashRulesIncludingTheUnchangedDevice)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int net = AddNet(obj, QStringLiteral("A"));
    m_tree.AddDev(net, QStringLiteral("111111"), 1, 1);
    m_tree.AddDev(net, QStringLiteral("222222"), 1, 2);

    // The device being edited sits at address 2 with number 222222.
    CDevExistsQuery edit(Conn(), net, 2, QStringLiteral("222222"));
    const struct { int addr; const char* ser; bool clash; } cases[] = {
        {2, "222222", true},   // nothing changed: every row counts
        {3, "222222", false},  // own serial number kept, new free address
        {2, "333333", false},  // own address kept, new free number
        {1, "333333", true},   // address of the other device
        {3, "111111", true},   // number of the other device, same model
    };
    for (const auto& c : cases)
        EXPECT_EQ(edit.IsDevExists(static_cast<uint8_t>(c.addr), QString::fromLatin1(c.ser), 1), c.clash)
            << c.addr << " " << c.ser;
}

TEST_F(TreeTest, ObjectNamesCompareTrimmedAndCaseLessIncludingCyrillic)
{
    const int own = m_tree.AddObj(QStringLiteral("Котельная Ёлка"), QString());
    m_tree.AddObj(QStringLiteral("School"), QString());
    CObjNameExistsQuery adding(Conn());
    // Leading and trailing spaces and the case of Cyrillic letters, Ё included, do not matter.
    EXPECT_TRUE(adding.IsObjNameExists(QStringLiteral("  котельная ёЛКА ")));
    EXPECT_TRUE(adding.IsObjNameExists(QStringLiteral("SCHOOL")));
    // Ё and Е count as different letters, and a prefix of a stored name is no clash.
    EXPECT_FALSE(adding.IsObjNameExists(QStringLiteral("Котельная Елка")));
    EXPECT_FALSE(adding.IsObjNameExists(QStringLiteral("Котельная")));

    // Passing the object's own id leaves its own row out of the test, while other objects still
    // count.
    CObjNameExistsQuery changing(Conn(), own);
    EXPECT_FALSE(changing.IsObjNameExists(QStringLiteral("КОТЕЛЬНАЯ ЁЛКА"))) << "its own name";
    EXPECT_TRUE(changing.IsObjNameExists(QStringLiteral("school ")));
}

TEST_F(TreeTest, TreeReadingSkipsNamelessRowsWithEverythingBelow)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int net = AddNet(obj, QStringLiteral("Сеть"));
    const int dev = m_tree.AddDev(net, QStringLiteral("123456"), 5, 200);
    // Nameless rows, as another program or an older version may have left them: the store
    // itself refuses to write them.
    Exec(QStringLiteral("INSERT INTO t_dev(id_net_dev, ser_num, type_dev, num_net) VALUES(%1, '', 5, 201);")
             .arg(net)
             .toUtf8());
    Exec("INSERT INTO t_obj_ctrl(name, comment_dop) VALUES('', '');");
    // This network has a name but sits under the nameless object, so it must vanish together with
    // that object.
    AddNet(static_cast<int>(Count("SELECT max(id_obj_ctrl) FROM t_obj_ctrl;")), QStringLiteral("под безымянным объектом"));
    // A nameless network under the visible object; the device added to it below must vanish with
    // it.
    Exec(QStringLiteral("INSERT INTO t_net_dev(id_obj_ctrl, name, modbus_mode) VALUES(%1, '', 1);").arg(obj).toUtf8());
    const int hiddenNet = static_cast<int>(Count("SELECT max(id_net_dev) FROM t_net_dev;"));
    m_tree.AddDev(hiddenNet, QStringLiteral("777777"), 1, 1);

    const auto tree = m_tree.LoadTree();
    // Only the path object, "Сеть", device remains; each nameless row takes its children with it.
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].id_obj_ctrl, obj);
    ASSERT_EQ(tree[0].networks.size(), 1u);
    EXPECT_EQ(tree[0].networks[0].name, QStringLiteral("Сеть"));
    ASSERT_EQ(tree[0].networks[0].devices.size(), 1u);
    const CTreeDevItem& item = tree[0].networks[0].devices[0];
    EXPECT_EQ(item.id_dev, dev);
    EXPECT_EQ(item.ser_num, QStringLiteral("123456"));
    EXPECT_EQ(item.type_dev, 5);
    EXPECT_EQ(item.num_net, 200);
}

TEST_F(TreeTest, DependentDataDecidesTheQuestionPerLevelAndModel)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    const int emptyObj = m_tree.AddObj(QStringLiteral("Пустой"), QString());
    const int net = AddNet(obj, QStringLiteral("Сеть"));
    const int emptyNet = AddNet(obj, QStringLiteral("Пустая сеть"));
    // An object counts as having dependent data as soon as it has a network, even one without
    // devices.
    EXPECT_TRUE(m_tree.HasDependentData(TREE_LEVEL_OBJ, obj, 0));
    EXPECT_FALSE(m_tree.HasDependentData(TREE_LEVEL_OBJ, emptyObj, 0));
    EXPECT_FALSE(m_tree.HasDependentData(TREE_LEVEL_NET, emptyNet, 0));

    // Each model looks in its own tables: data in another model's table does not count.
    const struct { int type; const char* row; bool has; } cases[] = {
        {1, "INSERT INTO t_rzk04_cur_val(id_dev, time_shtamp, time_dev) VALUES(%1, 't', 't');", true},
        {6, "INSERT INTO t_rzk04_arch_h(id_dev, time_shtamp) VALUES(%1, 't');", true},
        {2, "INSERT INTO t_rzk05_cur_val(id_dev, time_shtamp, time_dev) VALUES(%1, 't', 't');", true},
        {7, "INSERT INTO t_rzk05_arch_h(id_dev, time_shtamp) VALUES(%1, 't');", true},
        {5, "INSERT INTO t_rzk_cur_val(id_dev, time_shtamp, cur_val_raw) VALUES(%1, 't', x'00');", true},
        {5, "INSERT INTO t_rzk05_cur_val(id_dev, time_shtamp, time_dev) VALUES(%1, 't', 't');", false},
        {3, "INSERT INTO t_rzk04_param(id_dev, time_shtamp) VALUES(%1, 't');", true},
        {4, "INSERT INTO t_dev_id_data VALUES(%1, 't', 'id', 'u', 't');", true},
        {1, "INSERT INTO t_rzk05_arch_h(id_dev, time_shtamp) VALUES(%1, 't');", false},
        // A model code the program does not know: its data counts wherever it is.
        {9, "INSERT INTO t_rzk04_param(id_dev, time_shtamp) VALUES(%1, 't');", true},
        {0, "INSERT INTO t_rzk05_cur_val(id_dev, time_shtamp, time_dev) VALUES(%1, 't', 't');", true},
        {12, "INSERT INTO t_rzk_cur_val(id_dev, time_shtamp, cur_val_raw) VALUES(%1, 't', x'00');", true},
    };
    // k gives each device a new serial number (500000, 500001, …) and a new address 1 to 12, so no
    // add clashes.
    int k = 0;
    for (const auto& c : cases) {
        const int dev = m_tree.AddDev(net, QStringLiteral("50000%1").arg(k), static_cast<uint8_t>(c.type),
                                      static_cast<uint8_t>(k + 1));
        ++k;
        // A new device has no data until its row is inserted.
        EXPECT_FALSE(m_tree.HasDependentData(TREE_LEVEL_DEV, dev, static_cast<uint8_t>(c.type)));
        Exec(QString::fromLatin1(c.row).arg(dev).toUtf8());
        EXPECT_EQ(m_tree.HasDependentData(TREE_LEVEL_DEV, dev, static_cast<uint8_t>(c.type)), c.has)
            << c.row << " model " << c.type;
    }
    // The network now holds devices with data.
    EXPECT_TRUE(m_tree.HasDependentData(TREE_LEVEL_NET, net, 0));
    EXPECT_EQ(CObjTreeStore::GetDeleteQuestion(TREE_LEVEL_NET),
              QStringLiteral("Удаление сети приборов приведёт к удалению всех принадлежащих ей данных!\n"
                             "Подтверждаете удаление?"));
    EXPECT_EQ(CObjTreeStore::GetDeleteCaption(), QStringLiteral("Подтверждение удаления"));
}

TEST_F(TreeTest, DeletingAnObjectRemovesEverythingBelowIt)
{
    // Two objects with one row in every table each; only the second is deleted.
    int obj = 0;
    // After the loop, obj is the second object, the one to be deleted.
    for (const char* name : {"Остаётся", "Удаляемый"}) {
        obj = m_tree.AddObj(QString::fromUtf8(name), QString());
        const int net = AddNet(obj, QStringLiteral("Сеть"), CONNECT_COM);
        m_tree.UpdateNet(net, Net(QStringLiteral("Сеть"), CONNECT_MODEM));
        m_tree.UpdateNet(net, Net(QStringLiteral("Сеть"), CONNECT_TCPIP));
        const int dev = m_tree.AddDev(net, QStringLiteral("12345%1").arg(obj), 1, 1);
        // The child rows are selected from the device's t_rzk04_param row, so each level gets
        // exactly one row tied to this device.
        for (const char* row : {
                 "INSERT INTO t_rzk04_cur_val(id_dev, time_shtamp, time_dev) VALUES(%1, 't', 't');",
                 "INSERT INTO t_rzk05_cur_val(id_dev, time_shtamp, time_dev) VALUES(%1, 't', 't');",
                 "INSERT INTO t_rzk_cur_val(id_dev, time_shtamp, cur_val_raw) VALUES(%1, 't', x'00');",
                 "INSERT INTO t_rzk04_arch_h(id_dev, time_shtamp) VALUES(%1, 't');",
                 "INSERT INTO t_rzk05_arch_h(id_dev, time_shtamp) VALUES(%1, 't');",
                 "INSERT INTO t_dev_id_data VALUES(%1, 't', 'id', 'u', 't');",
                 "INSERT INTO t_rzk04_param(id_dev, time_shtamp) VALUES(%1, 't');",
                 "INSERT INTO t_rzk04_param_cont(id_param, time_dev) SELECT id_param, 't' FROM t_rzk04_param WHERE id_dev=%1;",
                 "INSERT INTO t_rzk04_param_pump(id_param, time_dev) SELECT id_param, 't' FROM t_rzk04_param WHERE id_dev=%1;",
                 "INSERT INTO t_rzk04_param_week(id_param, time_dev) SELECT id_param, 't' FROM t_rzk04_param WHERE id_dev=%1;",
                 "INSERT INTO t_rzk04_param_week_val(id_week, nd, np, nl) SELECT id_week, 6, 1, 1 "
                 "FROM t_rzk04_param_week JOIN t_rzk04_param USING(id_param) WHERE id_dev=%1;",
             })
            Exec(QString::fromLatin1(row).arg(dev).toUtf8());
    }
    EXPECT_TRUE(m_tree.HasDependentData(TREE_LEVEL_OBJ, obj, 0));

    ASSERT_TRUE(m_tree.DeleteItem(TREE_LEVEL_OBJ, obj, 0));
    // sqlite_sequence and t_ver_bd are left out of the check.
    for (const QByteArray& table : CPrgSQLiteDBDKS::TableNames()) {
        if (table == "sqlite_sequence" || table == "t_ver_bd")
            continue;
        SCOPED_TRACE(table.constData());
        // The object that stays keeps exactly one row in every table.
        EXPECT_EQ(ScalarInt(Conn(), "SELECT count(*) FROM " + table + ";"), 1);
    }
}

// A device whose model code the program does not know goes with its data like any other; the
// device beside it keeps its own.
TEST_F(TreeTest, DeviceOfUnknownModelIsDeletedWithItsData)
{
    const int net = AddNet(m_tree.AddObj(QStringLiteral("Объект"), QString()), QStringLiteral("Сеть"));
    const int odd = m_tree.AddDev(net, QStringLiteral("123456"), 9, 1);
    const int dev = m_tree.AddDev(net, QStringLiteral("123457"), 4, 2);
    for (int id : {odd, dev}) {
        for (const char* row : {"INSERT INTO t_rzk05_arch_h(id_dev, time_shtamp) VALUES(%1, 't');",
                                "INSERT INTO t_dev_id_data VALUES(%1, 't', 'id', 'u', 't');",
                                "INSERT INTO t_rzk04_param(id_dev, time_shtamp) VALUES(%1, 't');"})
            Exec(QString::fromLatin1(row).arg(id).toUtf8());
    }
    EXPECT_TRUE(m_tree.HasDependentData(TREE_LEVEL_DEV, odd, 9));
    ASSERT_TRUE(m_tree.DeleteItem(TREE_LEVEL_DEV, odd, 9)) << m_tree.GetLastErrorText().toStdString();
    // With exactly one device row left, group_concat yields that id alone, which equals dev.
    EXPECT_EQ(Count("SELECT group_concat(id_dev) FROM t_dev;"), dev);
    for (const char* table : {"t_rzk05_arch_h", "t_dev_id_data", "t_rzk04_param"}) {
        EXPECT_EQ(Count((QByteArray("SELECT group_concat(id_dev) FROM ") + table + ";").constData()), dev) << table;
    }
    EXPECT_FALSE(m_tree.DeleteItem(TREE_LEVEL_DEV, odd, 9)) << "gone already";
    // Deleting the network takes its remaining device with it.
    EXPECT_TRUE(m_tree.DeleteItem(TREE_LEVEL_NET, net, 0));
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 0);
}

TEST_F(TreeTest, TaskRecordsOfOneDevice)
{
    const int obj = m_tree.AddObj(QStringLiteral("Объект"), QString());
    _PARAM_NET_DEV net = Net(QStringLiteral("Сеть"), CONNECT_COM);
    net.com.num_com = 7;
    const int idNet = m_tree.AddNet(obj, net);
    const int dev = m_tree.AddDev(idNet, QStringLiteral("000042"), 6, 33);

    _PARAM_NET_DEV_TASK task;
    // The task joins the device with its network, so task.net must equal the network as it was
    // added.
    ASSERT_TRUE(m_db.LoadDevTask(dev, task));
    EXPECT_TRUE(task.net == net);
    EXPECT_EQ(task.dev.id_dev, dev);
    EXPECT_EQ(task.dev.ser_num, QStringLiteral("000042"));
    EXPECT_EQ(task.dev.type_dev, 6);
    EXPECT_EQ(task.dev.num_net, 33);
    EXPECT_FALSE(m_db.LoadDevTask(dev + 1, task));

    // A device whose network lost its connection row cannot be reached.
    Exec("DELETE FROM t_connect;");
    // Without the connection row, the lookup finds nothing for the device.
    EXPECT_FALSE(m_db.LoadDevTask(dev, task));
}

TEST_F(TreeTest, StatusListKeepsCreationOrderAndLeavesOutEmptyBranches)
{
    // Names are chosen so that name order differs from creation order: "Я…" sorts last but was
    // created first.
    const int a = m_tree.AddObj(QStringLiteral("Я последний по алфавиту"), QString());
    const int b = m_tree.AddObj(QStringLiteral("Без сетей"), QString());
    const int c = m_tree.AddObj(QStringLiteral("Авангард"), QString());
    const int a1 = AddNet(a, QStringLiteral("Z"));
    const int a2 = AddNet(a, QStringLiteral("Пустая"));
    const int a3 = AddNet(a, QStringLiteral("A"), CONNECT_MODEM);
    const int c1 = AddNet(c, QStringLiteral("C"));
    const int d1 = m_tree.AddDev(a1, QStringLiteral("300001"), 1, 5);
    const int d2 = m_tree.AddDev(a1, QStringLiteral("300002"), 2, 4);
    const int d3 = m_tree.AddDev(a3, QStringLiteral("300003"), 3, 1);
    const int d4 = m_tree.AddDev(c1, QStringLiteral("300004"), 7, 9);
    (void)a2;
    (void)b;

    CArrayEx<_PARAM_IO_OBJ> objs(1);
    ASSERT_TRUE(m_db.LoadObjTasks(objs));
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0].id_obj_ctrl, a);
    EXPECT_EQ(objs[0].name, QStringLiteral("Я последний по алфавиту"));
    ASSERT_EQ(objs[0].networks.size(), 2u);
    // a2 has no devices and is left out, so a3 comes second.
    EXPECT_EQ(objs[0].networks[0].net.id_net_dev, a1);
    EXPECT_EQ(objs[0].networks[1].net.id_net_dev, a3);
    EXPECT_EQ(objs[0].networks[1].net.type_connect, CONNECT_MODEM);
    ASSERT_EQ(objs[0].networks[0].devices.size(), 2u);
    // Devices come as SQLite returns them: through the (network, address) index, by address.
    EXPECT_EQ(objs[0].networks[0].devices[0].id_dev, d2);
    EXPECT_EQ(objs[0].networks[0].devices[0].num_net, 4);
    EXPECT_EQ(objs[0].networks[0].devices[1].id_dev, d1);
    EXPECT_EQ(objs[0].networks[1].devices[0].id_dev, d3);
    EXPECT_EQ(objs[1].id_obj_ctrl, c);
    EXPECT_EQ(objs[1].networks[0].devices[0].id_dev, d4);
    EXPECT_EQ(objs[1].networks[0].devices[0].ser_num, QStringLiteral("300004"));

    Exec(QStringLiteral("DELETE FROM t_connect WHERE id_net_dev=%1;").arg(c1).toUtf8());
    // One network without a connection row makes the whole load fail, not just that object's
    // entry.
    EXPECT_FALSE(m_db.LoadObjTasks(objs));
}

// A list that could not be read is no list of zero devices: the status check must not run.
TEST_F(TreeTest, StatusListOfAFileLockedElsewhereFails)
{
    const int net = AddNet(m_tree.AddObj(QStringLiteral("Объект"), QString()), QStringLiteral("Сеть"));
    m_tree.AddDev(net, QStringLiteral("300001"), 1, 5);
    CArrayEx<_PARAM_IO_OBJ> objs;
    ASSERT_TRUE(m_db.LoadObjTasks(objs));
    ASSERT_EQ(objs.size(), 1u);

    SQLite3::CSQLiteDB other;
    ASSERT_TRUE(other.Open(Path("test.sqlite").toUtf8()));
    SQLite3::CSQLiteStatementExec lock(other);
    ASSERT_TRUE(lock.Exec("BEGIN EXCLUSIVE;")) << lock.GetErrorText().toStdString();
    // Under the other connection's exclusive lock, the load fails instead of answering an empty
    // list.
    EXPECT_FALSE(m_db.LoadObjTasks(objs));
    ASSERT_TRUE(lock.Exec("ROLLBACK;"));
    // After the rollback the same call succeeds again with the one object.
    EXPECT_TRUE(m_db.LoadObjTasks(objs));
    EXPECT_EQ(objs.size(), 1u);
}
