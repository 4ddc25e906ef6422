// Closing the main window while a device operation or an export works on a device window:
// the close is refused with a message, the work ends normally and lands in its window, and
// the program may close afterwards. Run under the sanitizer build, these also show that
// nothing freed is touched on the way.
#include "commands_fixture.h"

#include "commands/commandids.h"
#include "dialogs/dlgdocuropbase.h"
#include "dialogs/dlgexportparam.h"
#include "dialogs/dlgexportprogress.h"
#include "documents/dksrzkviewbase.h"
#include "operations/operationframe.h"
#include "operations/runningwork.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

using namespace OpDlgTest;

namespace {

// The exact text of the box shown when a close is refused. Both tests compare it with the single
// recorded box.
const QString kRefusedClose = QStringLiteral("Идёт обмен с прибором или экспорт данных.\n"
                                             "Программу можно закрыть после его окончания.");

// Calls `action` (queued, so from inside the modal loop that runs then) when a widget of
// type W is shown.
template <typename W>
class CShowWatcher : public QObject
{
public:
    // The filter is installed on the application, so it sees the events of every object, including
    // dialogs created later.
    explicit CShowWatcher(std::function<void()> action) : m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~CShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    // Returning false lets the show proceed. Because the action is queued, it runs after the show,
    // from inside the modal loop of the shown widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<W*>(watched))
            QMetaObject::invokeMethod(this, m_action, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

class ClosingMidWork : public CommandsFixture
{
protected:
    CDKSRZKDocBase* Open(int model, int address, const QString& serial)
    {
        dkssim::SSimConfig config;
        config.devices.push_back(SimOnTcp::Device(model, address, serial.toStdString()));
        StartSim(std::move(config));
        MakeFrameWithDb();
        // The window is shown so that close() acts on a visible window and the isVisible check
        // below is meaningful.
        frame->show();
        const int net = AddTcpNetwork(AddObject(QStringLiteral("Котельная")), QStringLiteral("Сеть"), sim->sim.TcpPort());
        return OpenDocument(model, AddDevice(net, serial, model, address), QStringLiteral("Котельная 1"));
    }

    // What a close asked while the work runs came to.
    struct SCloseSeen
    {
        bool asked = false;
        // closed starts as true, so only a close call that was actually refused leaves it false.
        bool closed = true;
        int runningWork = 0;
    };
    void CloseNow(SCloseSeen& seen)
    {
        seen.asked = true;
        // The running-work count is taken at the moment of the close, while the operation is still
        // active.
        seen.runningWork = CRunningWork::Count();
        seen.closed = frame->close();
    }
};

TEST_F(ClosingMidWork, ClosingDuringAnArchiveReadIsRefusedAndTheReadLandsInItsWindow)
{
    CDKSRZKDocBase* doc = Open(2, 3, QStringLiteral("A20003"));
    frame->ActiveView()->SetActivePage(1);
    SCloseSeen seen;
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        if (auto* op = dynamic_cast<CDlgDoCurOpBase*>(&dlg))
            WhenReady([op] { return op->Frame().IsStarted(); }, [&] { CloseNow(seen); });
        return dlg.exec();
    });
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));

    ASSERT_TRUE(seen.asked);
    EXPECT_FALSE(seen.closed);
    EXPECT_GT(seen.runningWork, 0) << "the update library is told the program cannot close now";
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kRefusedClose);
    ASSERT_TRUE(doc->IsArchPresent());
    EXPECT_EQ(doc->GetArchH().GetCount(), 48u);
    // The read lands in the only child window, and that window still belongs to the same document.
    ASSERT_EQ(frame->ChildFrames().size(), 1);
    EXPECT_EQ(frame->ChildFrames().front()->GetDocument(), doc);

    // Once the work has ended the count is zero, so the same close now succeeds and the child
    // windows are gone.
    EXPECT_EQ(CRunningWork::Count(), 0);
    EXPECT_TRUE(frame->close()) << "once the read has ended the program closes";
    EXPECT_TRUE(frame->ChildFrames().isEmpty());
}

TEST_F(ClosingMidWork, ClosingDuringAnExportIsRefusedAndTheReportIsWritten)
{
    CDKSRZKDocBase* doc = Open(2, 3, QStringLiteral("A20003"));
    frame->ActiveView()->SetActivePage(1);
    ASSERT_TRUE(Trigger(ID_BUTTON_READ_ARCH_H));
    ASSERT_TRUE(doc->IsArchPresent());
    frame->UpdateCommandStates();

    const QString out = PathIn(QStringLiteral("Котельная_1.xlsx"));
    // A do-nothing opener keeps any external program from starting.
    commands->SetFileOpener([](const QString&, const std::function<void()>&) {});
    frame->SetTemplatesFolder(QStringLiteral(DKS_TEST_TEMPLATES_DIR));
    frame->DialogRunner().SetHook([&](QDialog& dlg) {
        auto* exp = dynamic_cast<CDlgExportParam*>(&dlg);
        if (!exp)
            return dlg.exec();
        exp->FileNameEdit()->setText(out);
        exp->OpenAfterSaveBox()->setChecked(false);
        exp->accept();
        return int(exp->result());
    });
    SCloseSeen seen;
    // The watcher lives until the end of the test; its destructor removes the filter. It closes
    // the program as soon as the export progress window is shown.
    CShowWatcher<CDlgExportProgress> watcher([&] { CloseNow(seen); });
    ASSERT_TRUE(Trigger(ID_FILE_SAVE_CUR));

    ASSERT_TRUE(seen.asked);
    EXPECT_FALSE(seen.closed);
    EXPECT_GT(seen.runningWork, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kRefusedClose);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(doc->GetArchH().GetCount(), 48u);

    EXPECT_EQ(CRunningWork::Count(), 0);
    EXPECT_TRUE(frame->close());
}
