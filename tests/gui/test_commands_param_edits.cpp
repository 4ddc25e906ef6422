// Unwritten parameter edits on the real main window against the simulator: closing a window
// that holds them asks first.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "device/modeltable.h"
#include "documents/dksrzkviewbase.h"
#include "documents/parampage.h"
#include "documents/paramview.h"
#include "widgets/editreal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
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
