// Clock and status commands on the real main window against the simulator.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "dialogs/dlgdatetimeinput.h"
#include "dialogs/dlgdocuropbase.h"
#include "dialogs/dlgreportstatdev.h"
#include "operations/operationframe.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QTcpServer>

using namespace OpDlgTest;

namespace {

// Builds one simulator configuration with a simulated device for each (model, address, serial)
// tuple, in list order; an empty list gives a configuration with no devices.
dkssim::SSimConfig Devices(std::initializer_list<std::tuple<int, int, const char*>> devs)
{
    dkssim::SSimConfig config;
    for (const auto& [model, address, serial] : devs)
        config.devices.push_back(SimOnTcp::Device(model, address, serial));
    return config;
}

// The device clock stands all but still in the middle of an hour and the computer's clock is
// given, so no case depends on where the wall clock stands.
TEST_F(CommandsFixture, ClockCorrectionWritesSmallDifferencesAndRefusesLargeOnes)
{
    // The device starts at twenty past the hour and the computer is set 20 s ahead of it, so the
    // first sync sees a device 20 s behind.
    const QDateTime midHour(QDate(2026, 3, 10), QTime(10, 20, 0));
    // The lambda installed below captures this variable by reference, so the later reassignment
    // changes what the command reads without installing a new clock.
    int64_t computer = midHour.toSecsSinceEpoch() + 20;
    dkssim::SSimConfig config = Devices({{3, 4, "K30003"}});
    config.clockStart = static_cast<std::time_t>(midHour.toSecsSinceEpoch());
    // At a thousandth of the real rate, a test lasting a few seconds moves the device clock by
    // milliseconds, which is why the checks below allow 1 s.
    config.clockSpeed = 0.001;
    StartSim(config);
    MakeFrameWithDb();
    // Replaces the wall clock the time commands compare against with the test's own value.
    commands->SetComputerClock([&computer] { return computer; });
    const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
    const int dev = AddDevice(net, QStringLiteral("K30003"), 3, 4);
    // Trigger reports false for a disabled command; no window is open yet, so there is no device
    // to sync.
    EXPECT_FALSE(Trigger(ID_BUTTON_TIME_SYNC)) << "no device window: disabled";
    OpenDocument(3, dev, QStringLiteral("Прибор"));

    // 20 s behind: the computer's time is written, nothing shown.
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC));
    // gtest builds the message only when the expectation fails, that is when boxes is non-empty,
    // so boxes[0] is valid there.
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_NEAR(double(*sim->sim.DeviceTime(4)), double(computer), 1.0);

    // 31 minutes behind: refused with the difference, device clock untouched.
    ASSERT_TRUE(sim->sim.SetClockOffset(4, 20 - 1860));
    // Kept so that the refusal can be shown to leave the device clock where it was.
    const auto before = *sim->sim.DeviceTime(4);
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC));
    ASSERT_EQ(boxes.size(), 1u);
    // Either 1860 or 1861 is accepted, because the slow clock may cross a second boundary between
    // setting the offset and reading it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Разница во времени больше 30 минут: 186[01] с\\.$"))
                    .match(boxes[0].text)
                    .hasMatch())
        << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_NEAR(double(*sim->sim.DeviceTime(4)), double(before), 1.0);

    // Across the hour: the computer 10 s before the turn, the device 5 s past it.
    boxes.clear();
    // The computer moves to 10 s before the turn of the hour; the offset below puts the device 5 s
    // after it.
    computer = QDateTime(midHour.date(), QTime(10, 59, 50)).toSecsSinceEpoch();
    // The offset is the target minus SimNow, so the device reads 11:00:05. The gap is only 15 s,
    // but the clocks are in different hours, so the hour message is expected instead of the
    // 30-minute one.
    ASSERT_TRUE(sim->sim.SetClockOffset(4, QDateTime(midHour.date(), QTime(11, 0, 5)).toSecsSinceEpoch() - sim->sim.SimNow()));
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Корректировка возможна в пределах часа"));
}

// Cancelling the date input must send nothing to the device, and accepting it must write the date
// the user picked rather than the computer's time.
TEST_F(CommandsFixture, FullDateAndTimeSettingWithTheUsersTimeOrCancelled)
{
    StartSim(Devices({{5, 6, "T50005"}}));
    CMainFrame& main = MakeFrameWithDb();
    const int net = AddTcpNetwork(AddObject(QStringLiteral("Объект")), QStringLiteral("Сеть"), sim->sim.TcpPort());
    OpenDocument(5, AddDevice(net, QStringLiteral("T50005"), 5, 6), QStringLiteral("Прибор"));

    // Far from both the computer's time and the device's time, so a match below can only come from
    // the picked value.
    const QDateTime own(QDate(2030, 2, 3), QTime(4, 5, 6));
    bool cancelInput = true;
    QStringList captions;
    // Each dialog run through the runner goes through this hook. The date input is answered
    // without being shown. Any other dialog is run for real and its title is recorded before and
    // after exec, so the operation window appears twice in captions.
    main.DialogRunner().SetHook([&](QDialog& dlg) {
        captions << dlg.windowTitle();
        if (auto* input = dynamic_cast<CDlgDateTimeInput*>(&dlg)) {
            if (cancelInput) {
                input->reject();
                return int(input->result());
            }
            input->Picker()->setDateTime(own);
            input->accept();
            return int(input->result());
        }
        const int code = dlg.exec();
        captions << dlg.windowTitle();
        return code;
    });
    // A snapshot of the simulator's request count; if it is unchanged after the command, the
    // device was never asked.
    const unsigned requests = sim->sim.RequestCount();
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC_FULL));
    EXPECT_EQ(sim->sim.RequestCount(), requests) << "a cancelled input sends nothing";
    // Only the input's title is recorded, because the cancel ends the command before any operation
    // window exists.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Ввод даты и времени")});

    cancelInput = false;
    captions.clear();
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC_FULL));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(captions.value(0), QStringLiteral("Ввод даты и времени"));
    // Index 1 is the operation window's title before exec and index 2 its title after exec; the
    // test checks the second.
    EXPECT_EQ(captions.value(2), QStringLiteral("Установка даты/времени"));
    // Allows 3 s for the time the write takes to reach the device and be read back.
    EXPECT_NEAR(double(*sim->sim.DeviceTime(6)), double(own.toSecsSinceEpoch()), 3.0);
}

TEST_F(CommandsFixture, CommandOnADeviceWithoutNetworkEndsSilently)
{
    // No simulator is started and the database holds no devices.
    CMainFrame& main = MakeFrameWithDb();
    int dialogs = 0;
    // Counts every dialog the commands try to run and answers with 0 without showing it.
    main.DialogRunner().SetHook([&](QDialog&) {
        ++dialogs;
        return 0;
    });
    // Device 999 was never added, so the window points at a device with no network.
    OpenDocument(2, 999, QStringLiteral("Нет такого"));
    // Both commands are enabled and accept the trigger, yet neither may open a dialog or show a
    // message.
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC));
    ASSERT_TRUE(Trigger(ID_BUTTON_TIME_SYNC_FULL));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.empty());
}

// Binding to port 0 lets the system pick a free loopback port; once the server closes, nothing
// listens there unless another process takes the port.
uint16_t ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = server.serverPort();
    server.close();
    return port;
}

TEST_F(CommandsFixture, StatusCheckMarksEveryCheckedDeviceAndShowsTheReport)
{
    StartSim(Devices({{1, 1, "F10001"}, {2, 2, "G20002"}}));
    // Sets a non-zero err field on the device at address 1; the report must show this value in
    // hex.
    ASSERT_TRUE(sim->sim.SetField(1, "err", 0x0101));
    CMainFrame& main = MakeFrameWithDb();
    const int obj = AddObject(QStringLiteral("Котельная 1"));
    // A network on the closed port, so its one device cannot be reached.
    const int dead = AddTcpNetwork(obj, QStringLiteral("Сеть без связи"), ClosedPort());
    const int live = AddTcpNetwork(obj, QStringLiteral("Сеть 2"), sim->sim.TcpPort());
    const int unreachable = AddDevice(dead, QStringLiteral("X90009"), 3, 5);
    const int faulty = AddDevice(live, QStringLiteral("F10001"), 1, 1);
    const int good = AddDevice(live, QStringLiteral("G20002"), 2, 2);
    main.SetDeviceCount(3);

    QString report;
    QStringList captions;
    // The report dialog is not shown and its text is kept. The check dialog runs for real and its
    // title is recorded after it ends. Any other dialog is answered with 0.
    main.DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* r = dynamic_cast<CDlgReportStatDev*>(&dlg)) {
            captions << dlg.windowTitle();
            report = r->GetReportText();
            return int(QDialog::Accepted);
        }
        if (auto* check = dynamic_cast<CDlgDoCurOpBase*>(&dlg)) {
            const int code = check->exec();
            captions << check->windowTitle();
            return code;
        }
        return 0;
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_CHECK_STAT_DEV));
    EXPECT_TRUE(boxes.empty());
    // The check window comes first and the report second; a report before the check or a missing
    // check would fail here.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Проверка состояния приборов"), QStringLiteral("Отчёт о состоянии приборов")}));
    ASSERT_EQ(states.size(), 3u);
    std::map<int, bool> byId;
    // Keyed by device id, so a device reported twice keeps only its last state.
    for (const SState& s : states)
        byId[s.idDev] = s.normal;
    EXPECT_FALSE(byId.at(unreachable));
    EXPECT_FALSE(byId.at(faulty));
    EXPECT_TRUE(byId.at(good));
    EXPECT_TRUE(report.contains(QStringLiteral("Сеть без связи")));
    EXPECT_TRUE(report.contains(QStringLiteral("Не доступна")));
    EXPECT_TRUE(report.contains(QStringLiteral("0x0101")));
    EXPECT_TRUE(report.contains(QStringLiteral("Низкое питание")));
}

TEST_F(CommandsFixture, CancelledStatusCheckChangesNoIconAndShowsNoReport)
{
    StartSim(Devices({{2, 2, "G20002"}}));
    // Slows the simulator's answers so that the check is still running when the hook rejects the
    // dialog.
    sim->sim.AddFault([] {
        dkssim::SFault f;
        f.type = dkssim::EFaultType::Delay;
        f.value = 400;
        return f;
    }());
    CMainFrame& main = MakeFrameWithDb();
    const int net = AddTcpNetwork(AddObject(QStringLiteral("Объект")), QStringLiteral("Сеть"), sim->sim.TcpPort());
    AddDevice(net, QStringLiteral("G20002"), 2, 2);
    main.SetDeviceCount(1);
    int reports = 0;
    main.DialogRunner().SetHook([&](QDialog& dlg) {
        if (dynamic_cast<CDlgReportStatDev*>(&dlg)) {
            ++reports;
            return int(QDialog::Accepted);
        }
        auto* check = dynamic_cast<CDlgDoCurOpBase*>(&dlg);
        // Waits until the check window is visible and its operation frame has started, then
        // rejects the dialog, which cancels the check while it is running.
        WhenReady([check] { return check->isVisible() && check->Frame().IsStarted(); }, [check] { check->reject(); });
        return check->exec();
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_CHECK_STAT_DEV));
    EXPECT_EQ(reports, 0);
    // No state was delivered, so no device icon changes after a cancel.
    EXPECT_TRUE(states.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Прервано пользователем !"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Сообщение"));
}

}  // namespace
