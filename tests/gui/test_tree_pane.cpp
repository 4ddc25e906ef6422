// The object tree pane: loading, sorting, commands and their enabling, the property dialogs'
// results reaching the database and the tree, deleting, marking and opening devices.
#include "tree_pane_fixture.h"

#include "commands/commandids.h"
#include "tree/comboboxdevtype.h"
#include "tree/dlgdevparam.h"
#include "tree/dlgnetparam.h"
#include "tree/dlgnetparampages.h"
#include "tree/dlgobjname.h"
#include "tree/treeicons.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>

using namespace tree_test;

namespace {

// Tests call BuildTree themselves, so that one test can store extra rows before it. LoadTree at
// its end then reads all rows stored so far.
class TreePaneTest : public CTreePaneTest
{
protected:
    // Two objects; the boiler house has two networks, the first with three devices.
    void BuildTree()
    {
        // The school is stored before the boiler house, and address 12 before address 5, which is
        // the reverse of the expected order, so the sort checks cannot pass merely by keeping the
        // order of insertion.
        m_school = m_store.AddObj(QStringLiteral("Школа"), QString());
        m_boiler = m_store.AddObj(QStringLiteral("Котельная"), QString());
        m_net10 = m_store.AddNet(m_boiler, TcpNet(QStringLiteral("Сеть 10")));
        m_net2 = m_store.AddNet(m_boiler, TcpNet(QStringLiteral("Сеть 2")));
        // The arguments are network, serial, model code and address. Models 1 and 2 show as the
        // two different model names expected in the sort test below.
        m_dev12 = m_store.AddDev(m_net10, QStringLiteral("000012"), 1, 12);
        m_dev5 = m_store.AddDev(m_net10, QStringLiteral("000005"), 1, 5);
        m_dev3 = m_store.AddDev(m_net10, QStringLiteral("000003"), 2, 3);
        ASSERT_GT(m_dev3, 0);
        m_pane->LoadTree();
    }

    int m_school = 0;
    int m_boiler = 0;
    int m_net10 = 0;
    int m_net2 = 0;
    int m_dev12 = 0;
    int m_dev5 = 0;
    int m_dev3 = 0;

    // The key press goes straight to the tree widget with no release, which is enough for the
    // pane's key handling that is checked below.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&Tree(), &press);
    }
};

// The order of this array gives each digit's position in the enabled strings. For a device,
// "1011111" reads: add object on, add network off, and every other command on.
const int kPaneCommands[] = {ID_OBJ_ADD_OBJ, ID_OBJ_ADD_NET, ID_OBJ_ADD_DEV, ID_OBJ_ADD,
                             ID_OBJ_DELETE,  ID_OBJ_PROPERTIES, ID_OBJ_OPEN_DEV};

} // namespace

TEST_F(TreePaneTest, CommandsFollowTheDatabaseAndTheSelectedLevel)
{
    BuildTree();
    m_pane->SetOpenDeviceHandler([](int, uint8_t, const QString&) {});
    // Enabled state of the commands above, by what is selected.
    const struct { const char* what; int level; int id; const char* enabled; } cases[] = {
        {"nothing", -1, 0, "1001000"},
        {"object", 0, m_boiler, "1101110"},
        {"network", 1, m_net10, "1111110"},
        {"device", 2, m_dev5, "1011111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A level of -1 stands for no selection at all.
        if (c.level < 0)
            Tree().setCurrentItem(nullptr);
        else
            Select(c.level, c.id);
        QString enabled;
        for (const int id : kPaneCommands)
            enabled += Enabled(id) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(enabled, QString::fromLatin1(c.enabled));
    }
    // Without a way to open devices the open command stays off.
    m_pane->SetOpenDeviceHandler({});
    EXPECT_FALSE(Enabled(ID_OBJ_OPEN_DEV));

    // Without a database every command of the pane is off and the tree is empty.
    m_pane->SetDatabase(nullptr);
    m_pane->LoadTree();
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    for (const int id : kPaneCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    // A database object that this test never opens.
    CPrgSQLiteDBDKS closed;
    m_pane->SetDatabase(&closed);
    EXPECT_FALSE(Enabled(ID_OBJ_ADD_OBJ));
    // Nothing happens when a command comes anyway.
    Trigger(ID_OBJ_ADD_OBJ);
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl;"), 2);
}

TEST_F(TreePaneTest, LoadTreeSortsEveryLevelAsARussianReaderExpectsAndExpandsAll)
{
    // Mixed case and ё test the collation. By code point, ё (U+0451) would sort after Яблоко. Here
    // ё ranks with е, so ёлочка comes before Ель, because its second letter л comes before ь. Case
    // is ignored, so Баня and баня у реки stay together.
    for (const char* name : {"ёлочка", "Баня", "Яблоко", "Ель", "баня у реки", "Вода"})
        ASSERT_GT(m_store.AddObj(QString::fromUtf8(name), QString()), 0);
    BuildTree();
    EXPECT_EQ(Children(nullptr).join(QLatin1Char('|')),
              QStringLiteral("Баня|баня у реки|Вода|ёлочка|Ель|Котельная|Школа|Яблоко"));
    QTreeWidgetItem* boiler = Tree().FindTreeItem(0, m_boiler);
    ASSERT_NE(boiler, nullptr);
    EXPECT_EQ(Children(boiler).join(QLatin1Char('|')), QStringLiteral("Сеть 10|Сеть 2"));
    // Addresses in three digits: 005 before 012, devices of one model by address.
    EXPECT_EQ(Children(Tree().FindTreeItem(1, m_net10)).join(QLatin1Char('|')),
              QStringLiteral("RZK-04M-03 005 № 000005|RZK-04M-03 012 № 000012|RZK-05M-03 003 № 000003"));
    EXPECT_TRUE(boiler->isExpanded());
    EXPECT_TRUE(Tree().FindTreeItem(1, m_net10)->isExpanded());
    // Six names stored here plus BuildTree's two objects make eight; only the boiler house has
    // networks.
    EXPECT_EQ(Tree().GetCount(0), 8);
    EXPECT_EQ(Tree().GetCount(1), 2);
    EXPECT_EQ(m_pane->GetDevCount(), 3);
    EXPECT_EQ(Tree().GetDevModel(m_dev3), 2);
    // The id stored in the item reads back as the same device id.
    EXPECT_EQ(CTreeCtrlObjCtrl::GetItemId(Tree().FindTreeItem(2, m_dev3)), m_dev3);
}

TEST_F(TreePaneTest, ItemsWithoutANameAreLeftOutWithEverythingBelowThem)
{
    BuildTree();
    // Object 900 has an empty name, and its network, connection and device sit under it. All of it
    // must stay out of the tree and out of the device count.
    Exec("INSERT INTO t_obj_ctrl(id_obj_ctrl, name, comment_dop) VALUES(900, '', '');"
         "INSERT INTO t_net_dev(id_net_dev, id_obj_ctrl, name) VALUES(900, 900, 'Сеть без объекта');"
         "INSERT INTO t_connect(id_net_dev, name, type_connect, cnt_rep) VALUES(900, 'x', 3, 0);"
         "INSERT INTO t_dev(id_net_dev, ser_num, type_dev, num_net) VALUES(900, '900900', 1, 1);");
    // %1 is the boiler house and %2 is network "Сеть 2". Network 901 has an empty name and holds a
    // device, and the extra device in %2 has an empty serial.
    Exec(QStringLiteral("INSERT INTO t_net_dev(id_net_dev, id_obj_ctrl, name) VALUES(901, %1, '');"
                        "INSERT INTO t_dev(id_net_dev, ser_num, type_dev, num_net) VALUES(901, '901901', 1, 1);"
                        "INSERT INTO t_dev(id_net_dev, ser_num, type_dev, num_net) VALUES(%2, '', 1, 77);")
             .arg(m_boiler)
             .arg(m_net2)
             .toUtf8());
    m_pane->LoadTree();
    EXPECT_EQ(Children(nullptr).join(QLatin1Char('|')), QStringLiteral("Котельная|Школа"));
    EXPECT_EQ(Children(Tree().FindTreeItem(0, m_boiler)).join(QLatin1Char('|')), QStringLiteral("Сеть 10|Сеть 2"));
    // The device with an empty serial is left out, so "Сеть 2" stays without children.
    EXPECT_EQ(Tree().FindTreeItem(1, m_net2)->childCount(), 0);
    EXPECT_EQ(Tree().GetCount(0), 2);
    EXPECT_EQ(Tree().GetCount(1), 2);
    // Neither the device under the nameless network nor the device without a serial is counted:
    // only BuildTree's three remain.
    EXPECT_EQ(m_pane->GetDevCount(), 3);
}

TEST_F(TreePaneTest, AddingThroughTheDialogsStoresSelectsAndSortsTheNewItems)
{
    BuildTree();
    // With nothing selected, the general add command adds an object.
    Tree().setCurrentItem(nullptr);
    // The spaces around the typed name are gone in both the tree item and the stored row.
    PlayOk<CDlgObjName>([](CDlgObjName& d) { d.NameEdit()->setText(QStringLiteral("  Аптека ")); });
    Trigger(ID_OBJ_ADD);
    EXPECT_EQ(Children(nullptr).join(QLatin1Char('|')), QStringLiteral("Аптека|Котельная|Школа"));
    QTreeWidgetItem* pharmacy = Tree().currentItem();
    ASSERT_NE(pharmacy, nullptr);
    EXPECT_EQ(pharmacy->text(0), QStringLiteral("Аптека"));
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl WHERE name = 'Аптека';"), 1);

    // On an object the general add command adds a network.
    PlayOk<CDlgNetParam>([](CDlgNetParam& d) {
        d.NameEdit()->setText(QStringLiteral("Сеть А"));
        // Kind index 2 is the one whose parameters go to t_param_tcpip, as the join below checks.
        // The IP edit is reached through PageTCPIP.
        d.KindList()->setCurrentIndex(2);
        d.PageTCPIP()->findChild<QLineEdit*>(QStringLiteral("editIp"))->setText(QStringLiteral("127.0.0.1"));
    });
    Trigger(ID_OBJ_ADD);
    QTreeWidgetItem* net = Tree().currentItem();
    ASSERT_EQ(CTreeCtrlObjCtrl::GetItemLevel(net), 1);
    EXPECT_EQ(net->parent(), pharmacy);
    // The join needs the network, its connection and its TCP/IP parameters all stored and linked
    // to each other.
    EXPECT_EQ(Count("SELECT count(*) FROM t_net_dev n JOIN t_connect c USING(id_net_dev) "
                    "JOIN t_param_tcpip p USING(id_connect) WHERE n.name = 'Сеть А' AND p.ip = '127.0.0.1';"),
              1);

    // On a network it adds a device, told where it goes.
    std::vector<int> devCount;
    // Records every count that DevCountChanged reports.
    QObject::connect(m_pane.get(), &CObjCtrlView::DevCountChanged, [&](int count) { devCount.push_back(count); });
    PlayOk<CDlgDevParam>([](CDlgDevParam& d) {
        // The device dialog shows which object and which network the new device is going to.
        EXPECT_EQ(d.ObjNameText()->text(), QStringLiteral("Аптека"));
        EXPECT_EQ(d.NetNameText()->text(), QStringLiteral("Сеть А"));
        d.TypeList()->SelectDevType(5);
        d.SerNumEdit()->setText(QStringLiteral("A12345"));
    });
    Trigger(ID_OBJ_ADD);
    QTreeWidgetItem* dev = Tree().currentItem();
    ASSERT_EQ(CTreeCtrlObjCtrl::GetItemLevel(dev), 2);
    EXPECT_EQ(dev->text(0), QStringLiteral("RZK-17M-32 001 № A12345"));
    EXPECT_EQ(Tree().GetDevModel(CTreeCtrlObjCtrl::GetItemId(dev)), 5);
    // One emission only, with BuildTree's three devices plus the new one.
    EXPECT_EQ(devCount, std::vector<int>{4});

    // Cancelling a dialog adds nothing.
    m_player = [](QDialog&) { return int(QDialog::Rejected); };
    Trigger(ID_OBJ_ADD_DEV);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 4);
    EXPECT_EQ(m_pane->GetDevCount(), 4);
}

TEST_F(TreePaneTest, ARenamedObjectOrNetworkMovesToItsSortedPlaceAndStaysOpen)
{
    BuildTree();
    Select(0, m_boiler);
    // Renaming the boiler house to Энергоблок moves it after Школа, and it must stay both expanded
    // and current.
    PlayOk<CDlgObjNameChange>([](CDlgObjNameChange& d) { d.NameEdit()->setText(QStringLiteral("Энергоблок")); });
    Trigger(ID_OBJ_PROPERTIES);
    EXPECT_EQ(Children(nullptr).join(QLatin1Char('|')), QStringLiteral("Школа|Энергоблок"));
    QTreeWidgetItem* boiler = Tree().FindTreeItem(0, m_boiler);
    EXPECT_TRUE(boiler->isExpanded());
    EXPECT_EQ(Tree().currentItem(), boiler);
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl WHERE name = 'Энергоблок';"), 1);

    Select(1, m_net2);
    PlayOk<CDlgNetParam>([](CDlgNetParam& d) { d.NameEdit()->setText(QStringLiteral("Аварийная")); });
    Trigger(ID_OBJ_PROPERTIES);
    EXPECT_EQ(Children(boiler).join(QLatin1Char('|')), QStringLiteral("Аварийная|Сеть 10"));
    EXPECT_TRUE(Tree().FindTreeItem(1, m_net10)->isExpanded());
    // The network is read back through the store to confirm that the new name reached the file.
    _PARAM_NET_DEV stored;
    ASSERT_TRUE(m_store.LoadNet(m_net2, stored));
    EXPECT_EQ(stored.name, QStringLiteral("Аварийная"));

    // A device's text is rebuilt and sorted by its new address.
    Select(2, m_dev5);
    // Address 5 becomes 200. The text is rebuilt as "200" and the device now sorts after 012
    // within its model. Count returns the query's first column, here the stored num_net.
    PlayOk<CDlgDevParamChange>([](CDlgDevParamChange& d) { d.NumNetEdit()->setText(QStringLiteral("200")); });
    Trigger(ID_OBJ_PROPERTIES);
    EXPECT_EQ(Children(Tree().FindTreeItem(1, m_net10)).join(QLatin1Char('|')),
              QStringLiteral("RZK-04M-03 012 № 000012|RZK-04M-03 200 № 000005|RZK-05M-03 003 № 000003"));
    EXPECT_EQ(Count("SELECT num_net FROM t_dev WHERE ser_num = '000005';"), 200);
}

TEST_F(TreePaneTest, DeletingANetworkAsksRemovesItsDevicesAndClosesTheirWindows)
{
    BuildTree();
    QList<int> closed;
    // Collects the device ids whose windows the pane asks to close.
    m_pane->SetCloseDevicesHandler([&](const QList<int>& ids) { closed += ids; });
    std::vector<int> devCount;
    QObject::connect(m_pane.get(), &CObjCtrlView::DevCountChanged, [&](int count) { devCount.push_back(count); });

    Select(1, m_net10);
    // Answering No leaves the network, its devices and their windows untouched, although the
    // question is still shown.
    m_answer = QMessageBox::No;
    Trigger(ID_OBJ_DELETE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("Удаление сети приборов приведёт к удалению всех принадлежащих ей "
                                              "данных!\nПодтверждаете удаление?"));
    EXPECT_EQ(m_boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 3);
    EXPECT_NE(Tree().FindTreeItem(1, m_net10), nullptr);
    EXPECT_TRUE(closed.isEmpty());

    m_answer = QMessageBox::Yes;
    // The level-specific delete command asks the same question, which makes two boxes.
    Trigger(ID_OBJ_DELETE_NET);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 0);
    // Only the connection of "Сеть 2" remains; the deleted network's connection went with it.
    EXPECT_EQ(Count("SELECT count(*) FROM t_connect;"), 1);
    EXPECT_EQ(Tree().FindTreeItem(1, m_net10), nullptr);
    EXPECT_EQ(Tree().FindTreeItem(2, m_dev5), nullptr);
    EXPECT_EQ(Tree().GetCount(1), 1);
    EXPECT_EQ(m_pane->GetDevCount(), 0);
    ASSERT_FALSE(devCount.empty());
    EXPECT_EQ(devCount.back(), 0);
    // The ids are sorted before comparing, so only which devices were closed matters, not the
    // order they are reported in.
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (QList<int>{m_dev12, m_dev5, m_dev3}));

    // A network without devices goes without a question; the delete command of another level
    // does nothing.
    Select(1, m_net2);
    // An object's delete command does nothing while a network is selected.
    Trigger(ID_OBJ_DELETE_OBJ);
    EXPECT_NE(Tree().FindTreeItem(1, m_net2), nullptr);
    Trigger(ID_OBJ_DELETE_NET);
    // "Сеть 2" has no devices, so it goes without a question and the box count stays at two.
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(Count("SELECT count(*) FROM t_net_dev;"), 0);
    EXPECT_EQ(Tree().GetCount(1), 0);
}

TEST_F(TreePaneTest, AFaultyDeviceShowsTheRedImageUntilItReadsNormalAgain)
{
    BuildTree();
    QTreeWidgetItem* dev = Tree().FindTreeItem(2, m_dev5);
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(Tree().FindTreeItem(0, m_boiler)), TREE_IMAGE_OBJ);
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(Tree().FindTreeItem(1, m_net10)), TREE_IMAGE_NET);
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(dev), TREE_IMAGE_DEV);
    // Only the device marked faulty changes its image; the other device of the same network keeps
    // the normal one.
    m_pane->SetDevState(m_dev5, false);
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(dev), TREE_IMAGE_DEV_FAULT);
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(Tree().FindTreeItem(2, m_dev12)), TREE_IMAGE_DEV);
    m_pane->SetDevState(m_dev5, true);
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(dev), TREE_IMAGE_DEV);
    // An unknown device changes nothing; a reload forgets the marks.
    m_pane->SetDevState(m_dev12, false);
    m_pane->SetDevState(99999, false);
    m_pane->LoadTree();
    EXPECT_EQ(CTreeCtrlObjCtrl::GetShownImage(Tree().FindTreeItem(2, m_dev12)), TREE_IMAGE_DEV);
}

TEST_F(TreePaneTest, AStorageFailureIsToldAndTheTreeShowsWhatTheFileHolds)
{
    BuildTree();
    // Another program adds an object the pane does not know of, and the file refuses the edits.
    Exec("INSERT INTO t_obj_ctrl(name, comment_dop) VALUES('Гараж', '');"
         "CREATE TRIGGER refuse_obj BEFORE INSERT ON t_obj_ctrl BEGIN SELECT RAISE(ABORT, 'no objects today'); END;"
         "CREATE TRIGGER refuse_net BEFORE UPDATE ON t_net_dev BEGIN SELECT RAISE(ABORT, 'no changes today'); END;"
         "CREATE TRIGGER refuse_dev BEFORE DELETE ON t_dev BEGIN SELECT RAISE(ABORT, 'no deletes today'); END;");
    PlayOk<CDlgObjName>([](CDlgObjName& d) { d.NameEdit()->setText(QStringLiteral("Аптека")); });
    Trigger(ID_OBJ_ADD_OBJ);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(m_boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("no objects today"))) << m_boxes[0].text.toStdString();
    // After the refusal the tree is read again from the file, so Гараж appears while Аптека does
    // not.
    EXPECT_EQ(Children(nullptr).join(QLatin1Char('|')), QStringLiteral("Гараж|Котельная|Школа"));

    Select(1, m_net2);
    PlayOk<CDlgNetParam>([](CDlgNetParam& d) { d.NameEdit()->setText(QStringLiteral("Аварийная")); });
    Trigger(ID_OBJ_PROPERTIES);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_boxes[1].text.contains(QStringLiteral("no changes today")));
    EXPECT_EQ(Children(Tree().FindTreeItem(0, m_boiler)).join(QLatin1Char('|')), QStringLiteral("Сеть 10|Сеть 2"));
    // The refused rename keeps the network's old name and place, and it stays selected.
    EXPECT_EQ(Tree().currentItem(), Tree().FindTreeItem(1, m_net2));

    // A refused delete leaves the item and its window alone.
    QList<int> closed;
    m_pane->SetCloseDevicesHandler([&](const QList<int>& ids) { closed += ids; });
    Select(2, m_dev3);
    Trigger(ID_OBJ_DELETE);
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_TRUE(m_boxes[2].text.contains(QStringLiteral("no deletes today")));
    // The device's item, the device count and its window all stay as they were.
    EXPECT_NE(Tree().FindTreeItem(2, m_dev3), nullptr);
    EXPECT_EQ(m_pane->GetDevCount(), 3);
    EXPECT_TRUE(closed.isEmpty());
}

// OK of the three dialogs follows the same validators as the store: a name or serial with a
// control character keeps OK disabled, so nothing typed is lost to a refusal after closing.
TEST_F(TreePaneTest, ControlCharactersKeepOkDisabledInEveryDialog)
{
    BuildTree();
    struct SCase
    {
        const char* input;
        bool ok;
    };
    // A trailing \r is trimmed before the check, so that name passes. A name of spaces alone is
    // empty after trimming.
    const SCase names[] = {{"Аптека", true}, {"Апт\nека", false}, {"Аптека\r", true} /* trimmed away */,
                           {"А\x01птека", false}, {"   ", false}};
    // The literal is split after \x1b, so the hex escape cannot take 345 as further hex digits. A
    // five-character serial keeps OK off, while the six-character one enables it.
    const SCase serials[] = {{"A12345", true}, {"A123\t45", false}, {"A12\x1b" "345", false}, {"A1234", false}};
    size_t seen = 0;
    // Each input is typed and OK's state is checked against it. Each check is counted, and then
    // the dialog is rejected, so nothing is stored.
    auto play = [&](QLineEdit* edit, QPushButton* ok, const auto& cases) {
        for (const SCase& c : cases) {
            edit->setText(QString::fromUtf8(c.input));
            EXPECT_EQ(ok->isEnabled(), c.ok) << c.input;
            ++seen;
        }
        return int(QDialog::Rejected);
    };
    Tree().setCurrentItem(nullptr);
    m_player = [&](QDialog& d) {
        // Any other dialog returns 0 at once and counts nothing, so a dialog that never opened
        // shows up as a shortfall in seen.
        auto* obj = dynamic_cast<CDlgObjName*>(&d);
        return obj ? play(obj->NameEdit(), obj->OkButton(), names) : 0;
    };
    Trigger(ID_OBJ_ADD_OBJ);
    Select(0, m_boiler);
    m_player = [&](QDialog& d) {
        auto* net = dynamic_cast<CDlgNetParam*>(&d);
        if (!net)
            return 0;
        // The kind and a valid IP are filled in first, so that only the name decides OK.
        net->KindList()->setCurrentIndex(2);
        net->PageTCPIP()->findChild<QLineEdit*>(QStringLiteral("editIp"))->setText(QStringLiteral("127.0.0.1"));
        return play(net->NameEdit(), net->OkButton(), names);
    };
    Trigger(ID_OBJ_ADD_NET);
    Select(1, m_net2);
    m_player = [&](QDialog& d) {
        auto* dev = dynamic_cast<CDlgDevParam*>(&d);
        return dev ? play(dev->SerNumEdit(), dev->OkButton(), serials) : 0;
    };
    Trigger(ID_OBJ_ADD_DEV);
    // Five names in each of two dialogs plus four serials make 14 checks.
    EXPECT_EQ(seen, 2 * std::size(names) + std::size(serials)) << "every dialog opened";
    // Every dialog was rejected, so the counts are still BuildTree's 2 objects, 2 networks and 3
    // devices.
    EXPECT_EQ(Count("SELECT count(*) FROM t_obj_ctrl;"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM t_net_dev;"), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 3);
}

// A store refused for another reason (here the file refuses every insert) keeps the dialog open
// with what was typed and tells why; OK once the file takes it stores the same input.
TEST_F(TreePaneTest, ARefusedStoreKeepsTheDialogOpenWithItsInput)
{
    BuildTree();
    // Every network insert aborts with the given message until the trigger is dropped.
    Exec("CREATE TRIGGER refuse_net BEFORE INSERT ON t_net_dev BEGIN SELECT RAISE(ABORT, 'database is locked'); END;");
    Select(0, m_school);
    bool refusedThenStored = false;
    m_player = [&](QDialog& d) {
        auto* net = dynamic_cast<CDlgNetParam*>(&d);
        if (!net)
            return 0;
        net->NameEdit()->setText(QStringLiteral("Сеть котельной"));
        net->KindList()->setCurrentIndex(2);
        net->PageTCPIP()->findChild<QLineEdit*>(QStringLiteral("editIp"))->setText(QStringLiteral("10.0.0.7"));
        // OK is pressed inside the player while the dialog is still open. The refused store leaves
        // the dialog open and unaccepted, with one error box and all the typed fields kept.
        net->OkButton()->click();
        EXPECT_NE(net->result(), int(QDialog::Accepted));
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(net->NameEdit()->text(), QStringLiteral("Сеть котельной"));
        EXPECT_EQ(net->KindList()->currentIndex(), 2);
        EXPECT_EQ(net->PageTCPIP()->findChild<QLineEdit*>(QStringLiteral("editIp"))->text(), QStringLiteral("10.0.0.7"));
        // With the trigger dropped, the same OK stores the same input and accepts.
        Exec("DROP TRIGGER refuse_net;");
        net->OkButton()->click();
        refusedThenStored = net->result() == QDialog::Accepted;
        return net->result();
    };
    Trigger(ID_OBJ_ADD_NET);
    EXPECT_TRUE(refusedThenStored);
    // Still one box: the successful store shows nothing.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("database is locked"))) << m_boxes[0].text.toStdString();
    EXPECT_EQ(Count("SELECT count(*) FROM t_net_dev n JOIN t_connect c USING(id_net_dev) JOIN t_param_tcpip p "
                    "USING(id_connect) WHERE n.name = 'Сеть котельной' AND p.ip = '10.0.0.7';"),
              1);
    QTreeWidgetItem* net = Tree().currentItem();
    ASSERT_EQ(CTreeCtrlObjCtrl::GetItemLevel(net), 1);
    EXPECT_EQ(net->text(0), QStringLiteral("Сеть котельной"));
    EXPECT_EQ(net->parent(), Tree().FindTreeItem(0, m_school));
}

// A device whose model code the program does not know is deleted like any other: the usual
// question, then the device and its data are gone.
TEST_F(TreePaneTest, ADeviceOfAnUnknownModelIsDeletedWithItsData)
{
    BuildTree();
    // Model code 9 at address 9 is the unknown model this test is about.
    const int odd = m_store.AddDev(m_net2, QStringLiteral("000099"), 9, 9);
    ASSERT_GT(odd, 0);
    // An archive row for the device must go together with the device.
    Exec(QStringLiteral("INSERT INTO t_rzk05_arch_h(id_dev, time_shtamp) VALUES(%1, 't');").arg(odd).toUtf8());
    m_pane->LoadTree();
    Select(2, odd);
    Trigger(ID_OBJ_DELETE);
    ASSERT_EQ(m_boxes.size(), 1u);
    // The question is the same one any device gets.
    EXPECT_EQ(m_boxes[0].text, CObjTreeStore::GetDeleteQuestion(2));
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(Tree().FindTreeItem(2, odd), nullptr);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM t_dev WHERE id_dev = %1;").arg(odd).toUtf8().constData()), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM t_rzk05_arch_h WHERE id_dev = %1;").arg(odd).toUtf8().constData()), 0);
    // BuildTree's three devices remain.
    EXPECT_EQ(m_pane->GetDevCount(), 3);
}

TEST_F(TreePaneTest, EnterF2AndDeleteDoWhatTheContextMenuDoes)
{
    BuildTree();
    QList<int> opened;
    m_pane->SetOpenDeviceHandler([&](int id, uint8_t, const QString&) { opened << id; });
    // The dialog a key opened, cancelled.
    auto expectDialog = [this](const char* title) {
        m_player = [title](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(title));
            return 0;
        };
    };
    const struct
    {
        const char* what;
        int level;
        int* id;
        Qt::Key key;
        const char* dialog;  // the properties dialog the key opens, or none
        bool opens;          // the device window opens
    } cases[] = {
        {"Enter on a device", 2, &m_dev5, Qt::Key_Return, nullptr, true},
        {"keypad Enter on a device", 2, &m_dev12, Qt::Key_Enter, nullptr, true},
        {"Enter on an object", 0, &m_boiler, Qt::Key_Return, "Данные объекта учёта", false},
        {"Enter on a network", 1, &m_net10, Qt::Key_Return, "Параметры сети приборов", false},
        {"F2 on a device", 2, &m_dev5, Qt::Key_F2, "Параметры устройства", false},
        {"F2 on an object", 0, &m_school, Qt::Key_F2, "Данные объекта учёта", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        Select(c.level, *c.id);
        if (c.dialog)
            expectDialog(c.dialog);
        // Keypad Enter comes with KeypadModifier, as a keyboard sends it.
        PressKey(c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(m_player, nullptr) << "the dialog did not open";
        m_player = nullptr;
        // Only Enter on a device opens its window; every other key only opens a dialog.
        EXPECT_EQ(opened, c.opens ? QList<int>{*c.id} : QList<int>{});
    }

    // Delete asks as the menu's command does; No keeps the network, Yes removes it.
    Select(1, m_net10);
    m_answer = QMessageBox::No;
    // No keeps the network after the question has been asked.
    PressKey(Qt::Key_Delete);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("Подтверждение удаления"));
    EXPECT_NE(Tree().FindTreeItem(1, m_net10), nullptr);
    m_answer = QMessageBox::Yes;
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(Tree().FindTreeItem(1, m_net10), nullptr);
    EXPECT_EQ(Count("SELECT count(*) FROM t_dev;"), 0);
}

TEST_F(TreePaneTest, AnItemCutByThePaneShowsItsWholeTextAsTooltip)
{
    BuildTree();
    QTreeWidgetItem* device = Tree().FindTreeItem(2, m_dev5);
    QTreeWidgetItem* object = Tree().FindTreeItem(0, m_school);
    const struct
    {
        int width;
        bool deviceCut;
    } cases[] = {{600, false}, {120, true}};
    for (const auto& c : cases) {
        // At 600 pixels the device's text fits; at 120 it is cut, while the short name Школа fits
        // at both widths.
        m_pane->resize(c.width, 480);
        QCoreApplication::processEvents();
        EXPECT_EQ(Tree().IsItemTextCut(device), c.deviceCut) << c.width;
        EXPECT_FALSE(Tree().IsItemTextCut(object)) << "a short name fits at " << c.width;

        const QPoint at = Tree().visualItemRect(device).center();
        // A ToolTip help event at the device's centre asks the viewport for a tooltip, as hovering
        // does.
        QHelpEvent help(QEvent::ToolTip, at, Tree().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(Tree().viewport(), &help);
        // A hidden tooltip may linger a moment: only its text tells what this event showed.
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        if (c.deviceCut)
            EXPECT_EQ(shown, device->text(0)) << c.width;
        else
            EXPECT_NE(shown, device->text(0)) << c.width;
    }
    // Hides the tooltip, so that it does not carry over into later tests.
    QToolTip::hideText();
}
