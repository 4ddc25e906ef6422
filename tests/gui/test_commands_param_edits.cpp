// Unwritten parameter edits on the real main window against the simulator: closing a window
// that holds them asks first, and the write judges only the groups it sends.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "dialogs/dlgconfirmwrite.h"
#include "device/modeltable.h"
#include "documents/dksrzkviewbase.h"
#include "documents/parampage.h"
#include "documents/paramview.h"
#include "widgets/editreal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

using namespace OpDlgTest;

namespace {

const QString kCloseQuestion = QStringLiteral("Изменённые параметры не записаны в прибор.\nЗакрыть окно без записи?");

class ParamEdits : public CommandsFixture
{
protected:
    // A model 4 device whose parameters have been read into its window.
    void OpenWithParams(const std::function<void()>& beforeRead = {})
    {
        dkssim::SSimConfig config;
        config.devices.push_back(SimOnTcp::Device(4, 5, "E40005"));
        StartSim(config);
        MakeFrameWithDb();
        frame->show();
        if (beforeRead)
            beforeRead();
        const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
        doc = OpenDocument(4, AddDevice(net, QStringLiteral("E40005"), 4, 5), QStringLiteral("Котельная 1"));
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(Trigger(ID_BUTTON_READ_PARAM));
        ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        page = frame->ActiveView()->ParamPage();
        ASSERT_NE(page, nullptr);
        // The write's confirmation is answered "Записать".
        frame->DialogRunner().SetHook([](QDialog& dlg) {
            if (auto* confirm = qobject_cast<CDlgConfirmWrite*>(&dlg)) {
                confirm->WriteButton()->click();
                return confirm->result();
            }
            return dlg.exec();
        });
    }

    // A number of the sensor page that can be stepped up.
    CEditReal* SensorEdit() const
    {
        for (CEditReal* e : page->SensorPage()->findChildren<CEditReal*>())
            if (e->isEnabled() && e->IsValid() && e->GetRealValue() + e->Step() <= e->Maximum())
                return e;
        return nullptr;
    }

    int Windows() const { return int(frame->findChild<QMdiArea*>()->subWindowList().size()); }

    CDKSRZKDocBase* doc = nullptr;
    CDKSRZKFormViewParam* page = nullptr;
};

} // namespace

// Every way of closing a device window with valid edits not yet written asks once; "Нет" keeps
// the window and its edits, "Да" closes it. Without edits nothing is asked.
TEST_F(ParamEdits, ClosingAWindowWithUnwrittenEditsAsksOnce)
{
    OpenWithParams();
    const struct
    {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"the window's own close (tab button, Ctrl+W, Ctrl+F4)", [this] { frame->findChild<QMdiArea*>()->activeSubWindow()->close(); }},
        {"the close command", [this] { frame->Action(ID_FILE_CLOSE)->trigger(); }},
        {"closing every window", [this] { frame->CloseAllDocuments(); }},
        {"closing the main window", [this] { frame->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        CEditReal* edit = SensorEdit();
        ASSERT_NE(edit, nullptr);
        edit->StepUp();
        ASSERT_TRUE(page->HasUnwrittenEdits());
        boxes.clear();
        answer = QMessageBox::No;
        way.close();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kCloseQuestion);
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(Windows(), 1);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(page->HasUnwrittenEdits()) << "the edit is kept";
        edit->StepDown();
        ASSERT_TRUE(SpinUntil([&] { return !page->HasChanges(); }, 5000));
    }

    // Back to the values read: nothing to lose, nothing asked.
    boxes.clear();
    frame->Action(ID_FILE_CLOSE)->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(SpinUntil([&] { return Windows() == 0; }, 5000));
}

TEST_F(ParamEdits, AnsweringYesClosesTheWindowAndTheMainWindow)
{
    OpenWithParams();
    SensorEdit()->StepUp();
    answer = QMessageBox::Yes;
    frame->close();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kCloseQuestion);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->IsDbOpen());
}

// Model 4 with system B switched off and all its bytes zero: the system's red fields neither
// block the write of another group nor go out themselves; a red field of a group that is sent
// is named by its page.
TEST_F(ParamEdits, WriteJudgesOnlyTheGroupsItSends)
{
    OpenWithParams([this] {
        const SRegArea b = GetRegArea(4, AREA_SYSTEM_B);
        ASSERT_TRUE(sim->sim.SetRegisters(5, b.start, dkssim::Bytes(size_t(b.count) * 2, 0)));
    });
    const int systemB = page->OuterSheet()->count() - 1;
    ASSERT_FALSE(page->OuterSheet()->isTabEnabled(systemB)) << "system B is switched off";
    ASSERT_FALSE(page->IsGroupValid(PARAM_GROUP_SYS_B)) << "its zero bytes stand outside the ranges";
    const SRegArea b = GetRegArea(4, AREA_SYSTEM_B);
    const auto systemBBefore = sim->sim.ReadRegisters(5, b.start, b.count);
    const SRegArea sens = GetRegArea(4, AREA_SENSORS);
    const auto sensorsBefore = sim->sim.ReadRegisters(5, sens.start, sens.count);

    page->OuterSheet()->setCurrentIndex(0);
    CEditReal* edit = SensorEdit();
    ASSERT_NE(edit, nullptr);
    edit->StepUp();
    ASSERT_TRUE(SpinUntil([&] { return page->HasChanges(); }, 5000));
    frame->UpdateCommandStates();
    ASSERT_TRUE(Trigger(ID_BUTTON_WRITE_CUR));
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_NE(sim->sim.ReadRegisters(5, sens.start, sens.count), sensorsBefore) << "the sensor group was written";
    EXPECT_EQ(sim->sim.ReadRegisters(5, b.start, b.count), systemBBefore) << "system B was not";
    EXPECT_FALSE(page->HasChanges());

    // A number typed over wrongly on the sensor page: the write is refused and names the page.
    edit = SensorEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("99999"));
    ASSERT_FALSE(edit->IsValid());
    const unsigned requests = sim->sim.RequestCount();
    commands->OnWriteParam();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Некоторые параметры имеют недопустимые значения (выделены красным) на страницах:\n"
                                            "Настройки датчиков\nИсправьте их перед записью в прибор."));
    EXPECT_EQ(sim->sim.RequestCount(), requests) << "nothing sent";
}
