/*
 * Tests the network commands, link check and device scan, on the real main window against a
 * simulator reached over TCP. MakeNetwork stores one object, one TCP network pointed at the
 * simulator's port and the given devices, then reloads the tree. SelectNetwork makes that network
 * current so the frame enables its commands. A hook on the frame's dialog runner catches the
 * result, scan and progress dialogs, reads and drives their widgets and returns Rejected instead
 * of running them modally. Message boxes are answered through `answer` and collected in `boxes`.
 * ScanDialogSettings builds a COM network with no simulator and drives the scan dialog directly.
 */
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "commands/networkcommands.h"
#include "dialogs/dlgnetprogress.h"
#include "dialogs/dlgpingresult.h"
#include "dialogs/dlgscannet.h"
#include "operations/linesettings.h"
#include "operations/opresult.h"
#include "operations/scanstore.h"
#include "shell/objctrlview_frame.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

namespace {

// Copies the specs into an otherwise default-constructed config, so none of these tests sets a
// reply delay or other simulator options.
dkssim::SSimConfig Devices(std::initializer_list<dkssim::SDeviceSpec> devices)
{
    dkssim::SSimConfig config;
    config.devices = devices;
    return config;
}

// Tests hold the network's id in idNet; the helpers read the frame's database and tree through it,
// so MakeNetwork or a derived SetUp must run before any of them.
class NetworkCommandsTest : public CommandsFixture
{
protected:
    // The main window with one object and a TCP/IP network on the simulator holding `devices`
    // (model, serial number, address).
    void MakeNetwork(std::initializer_list<std::tuple<int, const char*, int>> devices, uint32_t answerMs = 1000)
    {
        MakeFrameWithDb();
        const int obj = AddObject(QStringLiteral("Котельная"));
        idNet = AddTcpNetwork(obj, QStringLiteral("Сеть TCP"), sim->sim.TcpPort());
        // The reply timeout is not a parameter of AddTcpNetwork, so the stored network is loaded,
        // its del_answ set to answerMs and written back before any device is added.
        CObjTreeStore store(frame->Database());
        _PARAM_NET_DEV net;
        ASSERT_TRUE(store.LoadNet(idNet, net));
        net.tcpip.del_answ = answerMs;
        ASSERT_TRUE(store.UpdateNet(idNet, net));
        for (const auto& [model, serial, address] : devices)
            AddDevice(idNet, QString::fromLatin1(serial), model, address);
        // The tree is filled only from the database, so without this reload SelectNetwork would
        // find no item for the network just stored.
        Pane()->LoadTree();
    }

    CObjCtrlView* Pane() const { return FindObjCtrlView(*frame); }

    void SelectNetwork()
    {
        // A null item means the tree lacks the network, and the ASSERT stops the test before
        // setCurrentItem runs.
        QTreeWidgetItem* item = Pane()->Tree()->FindTreeItem(1, idNet);
        ASSERT_NE(item, nullptr);
        Pane()->Tree()->setCurrentItem(item);
    }

    int DevicesOfNetwork()
    {
        _PARAM_IO_NET_DEVICE_GROUP group;
        // -1 on a failed load keeps a broken read apart from a network that really has 0 devices.
        return LoadNetworkGroup(frame->Database(), idNet, group) ? static_cast<int>(group.devices.size()) : -1;
    }

    static QString Cell(const QTableWidget* table, int row, int column)
    {
        // An empty cell has no item; it reads as an empty string rather than a null dereference.
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }

    // 0 until MakeNetwork or ScanDialogSettings::SetUp stores the network.
    int idNet = 0;
};

TEST_F(NetworkCommandsTest, CommandsFollowTheTreeSelectionAndShowInTheNetworkMenu)
{
    StartSim(Devices({SimOnTcp::Device(1, 1, "MENU01")}));
    MakeNetwork({{1, "MENU01", 1}});
    // With no current item, no network is selected and both commands must be disabled.
    Pane()->Tree()->setCurrentItem(nullptr);
    for (const int id : {ID_NET_CHECK_LINK, ID_NET_SCAN})
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
    SelectNetwork();
    for (const int id : {ID_NET_CHECK_LINK, ID_NET_SCAN})
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    // A device selects its network.
    QTreeWidgetItem* dev = Pane()->Tree()->FindTreeItem(1, idNet)->child(0);
    // child(0) is the network's only device, MENU01; selecting it must count as selecting its
    // network.
    Pane()->Tree()->setCurrentItem(dev);
    EXPECT_EQ(frame->SelectedNetworkId(), idNet);
    EXPECT_TRUE(frame->Action(ID_NET_SCAN)->isEnabled());
    // An object does not.
    Pane()->Tree()->setCurrentItem(Pane()->Tree()->topLevelItem(0));
    EXPECT_EQ(frame->SelectedNetworkId(), 0);
    EXPECT_FALSE(frame->Action(ID_NET_SCAN)->isEnabled());

    // A null parent leaves the menu unowned by Qt; unique_ptr deletes it at the end of the test.
    std::unique_ptr<QMenu> menu(Pane()->CreateContextMenu(CObjCtrlView::MENU_NET, nullptr));
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Проверить связь"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Поиск приборов..."))) << texts.join(u'|').toStdString();
    // The device menu must not carry the link check, even though a selected device enables the
    // network commands.
    std::unique_ptr<QMenu> devMenu(Pane()->CreateContextMenu(CObjCtrlView::MENU_DEV, nullptr));
    for (QAction* a : devMenu->actions())
        EXPECT_NE(a->text(), QStringLiteral("Проверить связь"));
}

TEST_F(NetworkCommandsTest, CheckLinkShowsEveryDeviceAndTheVerdict)
{
    // The simulator answers at addresses 1 and 2 only. The database's third device, LINK09 at
    // address 9, therefore never replies, which gives the "2 из 3" verdict and its "0 из 3" row.
    StartSim(Devices({SimOnTcp::Device(1, 1, "LINK01"), SimOnTcp::Device(3, 2, "LINK02")}));
    MakeNetwork({{1, "LINK01", 1}, {3, "LINK02", 2}, {2, "LINK09", 9}}, 300);
    SelectNetwork();
    QString verdict;
    QStringList answers;
    // Starts true so that, if the hook never sees the result dialog, EXPECT_FALSE below fails
    // instead of passing by default.
    bool timeoutOffered = true;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* result = dynamic_cast<CDlgPingResult*>(&dlg)) {
            verdict = result->GetVerdict();
            for (int row = 0; row < result->Table()->rowCount(); ++row)
                answers << Cell(result->Table(), row, 3);
            timeoutOffered = result->ApplyTimeoutButton()->isVisibleTo(result);
            // Returning Rejected stands in for the user closing the result dialog, so the test
            // never blocks on a modal loop.
            return int(QDialog::Rejected);
        }
        // Other dialogs, such as the progress window, run for real so that the check reaches the
        // simulator.
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_NET_CHECK_LINK));
    EXPECT_EQ(verdict, QStringLiteral("Ответили не все приборы сети: 2 из 3."));
    // Each device is asked three times. The rows follow the devices' order in the network, so the
    // silent LINK09 comes last.
    EXPECT_EQ(answers, (QStringList{QStringLiteral("3 из 3"), QStringLiteral("3 из 3"), QStringLiteral("0 из 3")}));
    EXPECT_FALSE(timeoutOffered);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NetworkCommandsTest, SlowRepliesOfferTheSuggestedTimeoutAfterAQuestion)
{
    dkssim::SSimConfig config;
    config.devices = {SimOnTcp::Device(2, 5, "SLOW05")};
    // Every reply comes at least 90 ms late, against a network timeout of only 150 ms set below.
    config.answerDelayMs = 90;
    StartSim(config);
    MakeNetwork({{2, "SLOW05", 5}}, 150);
    SelectNetwork();
    // Yes answers the question asked when the timeout button is clicked, so the suggested value
    // gets stored.
    answer = QMessageBox::Yes;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* result = dynamic_cast<CDlgPingResult*>(&dlg)) {
            EXPECT_FALSE(result->GetSuggestion().isEmpty());
            EXPECT_TRUE(result->ApplyTimeoutButton()->isVisibleTo(result));
            // The click asks the one question counted in boxes below and, on Yes, writes the
            // network and marks it changed.
            result->ApplyTimeoutButton()->click();
            EXPECT_TRUE(result->IsNetChanged());
            return int(QDialog::Rejected);
        }
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_NET_CHECK_LINK));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Установить для сети \"Сеть TCP\" время ожидания ответа ")))
        << boxes[0].text.toStdString();
    _PARAM_NET_DEV net;
    ASSERT_TRUE(CObjTreeStore(frame->Database()).LoadNet(idNet, net));
    // A suggestion of three times the slowest reply, rounded up to 50 ms, gives at least 3 × 90 =
    // 270 → 300 ms, so the bound holds whatever extra time the round trip adds.
    EXPECT_GE(net.tcpip.del_answ, 300u);
    EXPECT_EQ(net.tcpip.del_answ % 50, 0u);
    // The question quotes the value that was stored and the old 150 ms, so the stored number is
    // checked against the text.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral(" %1 мс (сейчас 150 мс)?").arg(net.tcpip.del_answ)))
        << boxes[0].text.toStdString();
}

TEST_F(NetworkCommandsTest, ScanAddsTheChosenDevicesAndRefusesAClash)
{
    // The line holds addresses 1, 4 and 6. The database holds 1 (SCAN01) and 6 (DBAS06), so
    // scanning 1–7 finds three: one present and two new, one of which clashes on address 6.
    StartSim(Devices({SimOnTcp::Device(1, 1, "SCAN01"), SimOnTcp::Device(3, 4, "SCAN04"), SimOnTcp::Device(4, 6, "SCAN06")}));
    // Address 6 is taken in the database by a device the line does not have.
    MakeNetwork({{1, "SCAN01", 1}, {2, "DBAS06", 6}});
    SelectNetwork();
    // Taken after LoadTree so that the added device can be seen as exactly one more tree item.
    const int treeDevicesBefore = Pane()->GetDevCount();
    QStringList statesAfterScan;
    QStringList statesAfterAdd;
    QString status;
    // Starts true so the check below fails if the hook never ran.
    bool presentCheckable = true;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* scan = dynamic_cast<CDlgScanNet*>(&dlg)) {
            scan->FromBox()->setValue(1);
            scan->ToBox()->setValue(7);
            // A 100 ms timeout keeps the sweep of seven addresses short, since most addresses
            // never answer.
            scan->TimeoutBox()->setValue(100);
            EXPECT_FALSE(scan->SweepBox()->isEnabled());  // TCP/IP has no speed or parity
            EXPECT_EQ(scan->OnStartScan(), OP_RESULT_OK);
            status = scan->GetStatusText();
            QTableWidget* t = scan->Table();
            for (int row = 0; row < t->rowCount(); ++row)
                statesAfterScan << Cell(t, row, CDlgScanNet::COL_STATE);
            // A device already in the network cannot be checked for adding, so its row cannot be
            // picked twice.
            presentCheckable = (t->item(0, CDlgScanNet::COL_ADDRESS)->flags() & Qt::ItemIsUserCheckable) != 0;
            EXPECT_TRUE(scan->AddButton()->isEnabled());
            // Both new rows are tried on this click without being checked here. SCAN04 is added,
            // while SCAN06 is refused because address 6 is taken, which raises the single message
            // box checked below.
            scan->AddButton()->click();
            for (int row = 0; row < t->rowCount(); ++row)
                statesAfterAdd << Cell(t, row, CDlgScanNet::COL_STATE);
            // The button for changing line settings stays disabled after this TCP scan.
            EXPECT_FALSE(scan->ApplySettingsButton()->isEnabled());
            return int(QDialog::Rejected);
        }
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_NET_SCAN));
    EXPECT_EQ(status, QStringLiteral("Найдено приборов: 3."));
    EXPECT_EQ(statesAfterScan, (QStringList{QStringLiteral("Есть в сети"), QStringLiteral("Новый"), QStringLiteral("Новый")}));
    EXPECT_FALSE(presentCheckable);
    EXPECT_EQ(statesAfterAdd,
              (QStringList{QStringLiteral("Есть в сети"), QStringLiteral("Добавлен"), QStringLiteral("Не добавлен")}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Устройство этого типа с таким серийным номером уже есть в базе данных, "
                                            "или сетевой адрес уже занят в этой сети приборов."));
    // Two devices stored by MakeNetwork plus SCAN04 make 3; the refused SCAN06 adds nothing.
    EXPECT_EQ(DevicesOfNetwork(), 3);
    // The tree shows the added device.
    EXPECT_EQ(Pane()->GetDevCount(), treeDevicesBefore + 1);
}

TEST_F(NetworkCommandsTest, CancelMidScanStoresNothing)
{
    // One device at address 1, so it is found before the cancel, which waits for three addresses
    // asked.
    StartSim(Devices({SimOnTcp::Device(5, 1, "CANC01")}));
    // An empty network, so any device left in the database after the cancel would show it was
    // stored.
    MakeNetwork({});
    SelectNetwork();
    QString status;
    int rows = -1;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* progress = dynamic_cast<CDlgScanProgress*>(&dlg)) {
            // "Прервать" once a few addresses were asked.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, progress, [progress] {
                // isVisible guards against rejecting before exec has shown the window; position 3
                // means addresses 1–3 have been asked.
                if (progress->GetShownProgressPos() >= 3 && progress->isVisible())
                    progress->reject();
            });
            poll.start(5);
            // The 5 ms timer fires only inside this modal loop, so exec must be the call that runs
            // the progress window.
            return progress->exec();
        }
        if (auto* scan = dynamic_cast<CDlgScanNet*>(&dlg)) {
            scan->TimeoutBox()->setValue(100);
            // The cancel reaches the scan as OP_RESULT_CANCEL, yet the one device found so far
            // stays listed.
            EXPECT_EQ(scan->OnStartScan(), OP_RESULT_CANCEL);
            status = scan->GetStatusText();
            rows = scan->Table()->rowCount();
            EXPECT_FALSE(scan->IsNetChanged());
            return int(QDialog::Rejected);
        }
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_NET_SCAN));
    EXPECT_EQ(status, QStringLiteral("Поиск прерван. Найдено приборов: 1."));
    EXPECT_EQ(rows, 1);
    // Neither the database nor the tree gets the device found before the cancel.
    EXPECT_EQ(DevicesOfNetwork(), 0);
    EXPECT_EQ(Pane()->GetDevCount(), 0);
}

// The scan dialog on a serial network whose devices answered in other settings.
class ScanDialogSettings : public NetworkCommandsTest
{
protected:
    // No simulator is started. The dialog is built directly and fed devices, so only the frame and
    // database are needed; MakeFrameWithDb runs here because MakeNetwork is not used.
    void SetUp() override
    {
        NetworkCommandsTest::SetUp();
        MakeFrameWithDb();
        CObjTreeStore store(frame->Database());
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть COM");
        net.type_connect = CONNECT_COM;
        // These stored settings are what the question below shows as "9600 бит/с, Нет, RTU", the
        // side being replaced.
        net.modbus_mode = 1;
        net.com.baud = 9600;
        net.com.del_answ = 1000;
        // group is loaded after AddNet so that the dialog is built on the stored network, id
        // included.
        idNet = store.AddNet(AddObject(QStringLiteral("Котельная")), net);
        ASSERT_TRUE(LoadNetworkGroup(frame->Database(), idNet, group));
    }

    // Reads the network back from the database each time, so each check sees what the clicks
    // stored, not what the dialog holds.
    _PARAM_NET_DEV Stored()
    {
        _PARAM_NET_DEV net;
        EXPECT_TRUE(CObjTreeStore(frame->Database()).LoadNet(idNet, net));
        return net;
    }

    _PARAM_IO_NET_DEVICE_GROUP group;
    // One found device whose line settings {19200, 2, 0} differ from the network's, with a 42.3 ms
    // reply from which the suggested timeout is derived.
    const std::vector<SFoundDevice> found{{3, 4, QStringLiteral("RZK-05M-32"), QStringLiteral("COM003"), QString(), 42.3,
                                           {19200, 2, 0}}};
};

TEST_F(ScanDialogSettings, OtherLineSettingsAreAppliedOnlyAfterYes)
{
    // Built directly on the frame's message sink and dialog runner, so its questions land in boxes
    // and follow answer.
    CDlgScanNet dialog(group, frame->Database(), frame->MessageSink(), frame->DialogRunner(), frame.get());
    EXPECT_TRUE(dialog.SweepBox()->isEnabled());
    EXPECT_FALSE(dialog.ApplySettingsButton()->isEnabled());
    dialog.ShowFound(found, false);
    ASSERT_TRUE(dialog.ApplySettingsButton()->isEnabled());
    EXPECT_EQ(Cell(dialog.Table(), 0, CDlgScanNet::COL_SETTINGS), QStringLiteral("19200 бит/с, Чет, ASCII"));

    // No must leave the stored baud and the changed flag as they were.
    answer = QMessageBox::No;
    dialog.ApplySettingsButton()->click();
    EXPECT_EQ(Stored().com.baud, 9600u);
    EXPECT_FALSE(dialog.IsNetChanged());

    answer = QMessageBox::Yes;
    dialog.ApplySettingsButton()->click();
    const _PARAM_NET_DEV net = Stored();
    EXPECT_EQ(NetLineSettings(net), (SLineSettings{19200, 2, 0}));
    EXPECT_TRUE(dialog.IsNetChanged());
    EXPECT_FALSE(dialog.ApplySettingsButton()->isEnabled());
    // Both clicks asked; the second question names the new settings first and the stored ones
    // after "вместо".
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              QStringLiteral("Изменить настройки сети \"Сеть COM\": 19200 бит/с, Чет, ASCII вместо 9600 бит/с, Нет, RTU?"));
}

TEST_F(ScanDialogSettings, SuggestedTimeoutIsThreeTimesTheSlowestReply)
{
    CDlgScanNet dialog(group, frame->Database(), frame->MessageSink(), frame->DialogRunner(), frame.get());
    dialog.ShowFound(found, false);
    // One reply of 42.3 ms tripled is 126.9 ms, which the dialog offers as 150 ms.
    EXPECT_EQ(dialog.ApplyTimeoutButton()->text(), QStringLiteral("Время ожидания ответа 150 мс..."));
    answer = QMessageBox::Yes;
    dialog.ApplyTimeoutButton()->click();
    EXPECT_EQ(Stored().com.del_answ, 150u);
    EXPECT_EQ(Stored().com.baud, 9600u);  // the line settings stay
    EXPECT_FALSE(dialog.ApplyTimeoutButton()->isEnabled());
}

}  // namespace
