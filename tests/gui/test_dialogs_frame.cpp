// The progress window protocol: start on the first paint, result codes, texts and progress
// through queued calls, Cancel with the busy flag, the 10 s wait and the busy message.
#include "dialogs/dlgdocurprg.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"
#include "dialogs_support.h"

#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace OpDlgTest;

namespace {

// Operation whose whole work is the callable given at construction: DoWork hands the frame to it
// and passes its return value back as the worker's result code.
class CLambdaOp : public COperation
{
public:
    explicit CLambdaOp(std::function<int(COperationFrame&)> work) : m_work(std::move(work)) {}
    QString GetCaption() const override { return QStringLiteral("Проверка окна"); }
    int DoWork(COperationFrame& frame) override { return m_work(frame); }

private:
    std::function<int(COperationFrame&)> m_work;
};

// A progress window over a worker given by the test; it notes how often it was painted
// before its worker started.
class CTestOpDlg : public CDlgDoCurPrg
{
public:
    // The dialog takes ownership of the CLambdaOp built here, so the callable and anything it
    // captures by value live exactly as long as the dialog's operation.
    CTestOpDlg(IMessageSink* sink, std::function<int(COperationFrame&)> work)
        : CDlgDoCurPrg(std::make_unique<CLambdaOp>(std::move(work)), sink)
    {
    }
    // Counts every paint event this window receives, including those after the worker has started.
    int paints = 0;
    // Stays -1 if StartWorker was never reached; otherwise holds the paint count at the moment the
    // worker was started.
    int paintsAtStart = -1;
    bool visibleAtStart = false;

    // Looked up by object name, so this returns null if the dialog names its Cancel button
    // differently.
    QPushButton* CancelButton() { return findChild<QPushButton*>(QStringLiteral("cancelButton")); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        CDlgDoCurPrg::paintEvent(e);
    }
    // Records the paint count and visibility first, then calls the base so the worker still starts
    // as usual.
    void StartWorker() override
    {
        paintsAtStart = paints;
        visibleAtStart = isVisible();
        CDlgDoCurPrg::StartWorker();
    }
};

// Waits on the worker side until the test lets it go, without looking at the running flag.
bool HoldUntil(const std::atomic<bool>& go, int deadlineMs = 30000)
{
    // Polls once per millisecond; the bound counts iterations, so the real wait is at least
    // deadlineMs milliseconds (30000 gives about 30 s). The final load, not the loop, decides the
    // result, so false means the deadline passed with go still unset.
    for (int i = 0; i < deadlineMs && !go.load(); ++i)
        QThread::msleep(1);
    return go.load();
}

TEST(OpDlgFrame, EndsWithTheWorkersCodeAndShowsItsResult)
{
    // workerCode is what DoWork returns, error the text left on the frame, expected the code exec
    // and GetResultCode must give, and shown the one error message expected, or nullptr when none
    // is.
    struct SCase
    {
        int workerCode;
        const char* error;
        int expected;
        const char* shown;
    } cases[] = {
        {OP_RESULT_OK, "", 1, nullptr},
        {OP_RESULT_FAILED, "Прибор не отвечает", 1281, "Прибор не отвечает"},
        {OP_RESULT_FAILED, "", 1281, "Ошибка обмена!"},
    };
    for (const SCase& c : cases) {
        CRecordingSink sink;
        // The worker captures the case by reference; the case outlives exec, which does not return
        // before the worker has finished.
        CTestOpDlg dlg(&sink, [&](COperationFrame& f) {
            f.SetLastErrorText(QString::fromUtf8(c.error));
            return c.workerCode;
        });
        EXPECT_EQ(dlg.exec(), c.expected);
        EXPECT_EQ(dlg.GetResultCode(), c.expected);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Проверка окна"));
        // At least one paint before StartWorker shows the worker is started only after the window
        // was first drawn, not at construction or show.
        EXPECT_GE(dlg.paintsAtStart, 1) << "the worker must start after the first paint";
        EXPECT_TRUE(dlg.visibleAtStart);
        // ShowResult is true for the successful case and false for both failures, where it sends
        // the single error message checked below; an empty error text falls back to the fixed
        // exchange-error text.
        EXPECT_EQ(dlg.ShowResult(), c.shown == nullptr);
        if (c.shown) {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].text, QString::fromUtf8(c.shown));
            EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Ошибка"));
            EXPECT_TRUE(sink.messages[0].error);
        } else {
            EXPECT_TRUE(sink.messages.empty());
        }
    }
}

TEST(OpDlgFrame, WorkerTextsAndProgressReachTheWindow)
{
    CRecordingSink sink;
    std::atomic<bool> seen{false};
    // Two phases, each ending in a hold: texts first, then the progress bar, so the GUI side can
    // check each state before the next one arrives.
    CTestOpDlg dlg(&sink, [&](COperationFrame& f) {
        f.SetOperationText(QStringLiteral("Чтение часовых архивов"));
        f.SetDetailText(QStringLiteral("Осталось: 12"));
        // If the GUI side never confirms, the worker ends as failed, so the test fails on exec's
        // code instead of hanging.
        if (!HoldUntil(seen))
            return int(OP_RESULT_FAILED);
        // Cleared before the second phase so the next hold waits for a fresh confirmation instead
        // of passing at once on the first one.
        seen = false;
        f.ShowProgress(true);
        f.SetProgressRange(0, 10);
        f.SetProgressPos(4);
        return HoldUntil(seen) ? int(OP_RESULT_OK) : int(OP_RESULT_FAILED);
    });
    bool detailSeen = false;
    bool progressSeen = false;
    WhenReady([&] { return dlg.GetShownDetailText() == QStringLiteral("Осталось: 12"); },
              [&] {
                  // Besides the operation text, the first check requires the progress bar still
                  // hidden and the animation shown, since ShowProgress has not been called yet.
                  detailSeen = dlg.GetShownOperationText() == QStringLiteral("Чтение часовых архивов")
                               && !dlg.IsProgressShown() && dlg.GetShownAnimation() == 1;
                  seen = true;
                  // Nested so the progress check is only armed after the worker was let go from
                  // its first hold.
                  WhenReady([&] { return dlg.IsProgressShown() && dlg.GetShownProgressPos() == 4; },
                            [&] {
                                progressSeen = dlg.GetShownProgressMax() == 10;
                                // Releases the second hold; the worker returns OK and exec ends
                                // with 1.
                                seen = true;
                            });
              });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_TRUE(detailSeen);
    EXPECT_TRUE(progressSeen);
}

TEST(OpDlgFrame, CancelAndClosingEndWithTwoAndTheUsersMessage)
{
    for (const bool viaClose : {false, true}) {
        CRecordingSink sink;
        std::atomic<bool> working{false};
        CTestOpDlg dlg(&sink, [&](COperationFrame& f) {
            // Set on entry so the GUI side acts only once the worker is inside its polling loop.
            working = true;
            // The loop exits only when Cancel or close clears the running flag; the worker then
            // returns OK, yet the dialog must still end with 2.
            while (f.IsRunning())
                QThread::msleep(1);
            return int(OP_RESULT_OK);
        });
        WhenReady([&] { return working.load(); },
                  [&] {
                      if (viaClose)
                          dlg.close();
                      else
                          dlg.CancelButton()->click();
                  });
        // 2 comes from the user's abort, whatever code the worker returned afterwards.
        EXPECT_EQ(dlg.exec(), 2) << (viaClose ? "close" : "button");
        EXPECT_FALSE(dlg.ShowResult());
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Прервано пользователем !"));
        EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Сообщение"));
        // The abort note is an ordinary message, not an error, unlike the failure messages of the
        // first test.
        EXPECT_FALSE(sink.messages[0].error);
    }
}

// A window torn down while its worker runs (its owner went away): the worker is told to
// stop and joined before the operation it works in is destroyed. The worker keeps using
// what the operation owns after it saw the flag cleared; the sanitizer build shows any use
// after free.
TEST(OpDlgFrame, DestroyedMidRunStopsAndJoinsTheWorkerBeforeItsOperationGoes)
{
    CRecordingSink sink;
    std::atomic<bool> working{false};
    std::atomic<bool> returned{false};
    // steps is the lambda's own copy, stored inside the operation the dialog owns; mutable lets
    // the call change it. It is reallocated while running and written again after the flag clears,
    // which touches freed memory if the operation was destroyed before the join.
    auto dlg = std::make_unique<CTestOpDlg>(&sink, [&, steps = std::vector<int>()](COperationFrame& f) mutable {
        working = true;
        while (f.IsRunning()) {
            steps.push_back(int(steps.size()));
            // Clearing at 4096 entries bounds memory for a spin of unknown length.
            if (steps.size() > 4096)
                steps.clear();
        }
        steps.assign(1000, 0);
        returned = true;
        return int(OP_RESULT_OK);
    });
    // show instead of exec keeps the test in control, so it can destroy the window while the
    // worker still runs.
    dlg->show();
    ASSERT_TRUE(SpinUntil([&] { return working.load(); }));
    // Running the destructor here is the whole test: it must clear the running flag and wait for
    // the worker to return.
    dlg.reset();
    // returned is only true if the worker finished before reset came back, i.e. the destructor
    // joined it.
    EXPECT_TRUE(returned) << "the worker has returned before the window is gone";
    // Tearing down mid-run sends no abort or error message to the sink.
    EXPECT_TRUE(sink.messages.empty());
}

TEST(OpDlgFrame, CancelIsIgnoredWhileTheBusyFlagIsSet)
{
    CRecordingSink sink;
    std::atomic<bool> dialling{false};
    std::atomic<bool> hangUp{false};
    CTestOpDlg dlg(&sink, [&](COperationFrame& f) {
        // BusyFlag gives a reference into the frame; while it is 1, Cancel must not stop the
        // operation.
        f.BusyFlag() = 1;
        dialling = true;
        const bool released = HoldUntil(hangUp);
        f.BusyFlag() = 0;
        // OK needs both the release in time and the running flag still set after the ignored
        // Cancel; either failing gives exec a code other than 1.
        return released && f.IsRunning() ? int(OP_RESULT_OK) : int(OP_RESULT_FAILED);
    });
    bool stillRunning = false;
    WhenReady([&] { return dialling.load(); },
              [&] {
                  dlg.CancelButton()->click();
                  // Checked straight after the click: window still shown, no result code (0) and
                  // the frame still running.
                  stillRunning = dlg.isVisible() && dlg.GetResultCode() == 0 && dlg.Frame().IsRunning();
                  // Only now is the worker let go, after the refused Cancel was checked.
                  hangUp = true;
              });
    EXPECT_EQ(dlg.exec(), 1);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(sink.messages.empty());
}

// A step that does not look at the running flag and takes longer than the 10 s wait.
TEST(OpDlgFrame, StepHeldOverTenSecondsBringsTheBusyMessageAndGoesOn)
{
    CRecordingSink sink;
    std::atomic<bool> inStep{false};
    std::atomic<bool> stepDone{false};
    std::atomic<bool> textAfterwards{false};
    // The step ignores the running flag and waits far past the dialog's 10 s wait; it is only let
    // go when the busy message appears through sink.onShow.
    CTestOpDlg dlg(&sink, [&](COperationFrame& f) {
        inStep = true;
        HoldUntil(stepDone, 60000);
        f.PassGate();
        f.SetOperationText(QStringLiteral("дальше"));
        // Whether the text set after the step is read back shows the operation was still running
        // after the refused Cancel.
        textAfterwards = f.GetOperationText() == QStringLiteral("дальше");
        return int(OP_RESULT_OK);
    });
    // The step ends while the busy message is up.
    sink.onShow = [&] { stepDone = true; };
    // Cancel is clicked once the worker is inside the step; the dialog then waits, finds it still
    // busy and shows the busy message instead of ending.
    WhenReady([&] { return inStep.load(); }, [&] { dlg.CancelButton()->click(); });
    // After the busy message the operation goes on and ends normally, so exec gives 1 rather than
    // 2.
    EXPECT_EQ(dlg.exec(), 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Объект занят в течении 10 сек.\nПридётся вернуться к процессу чтения..."));
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(sink.messages[0].error);
    EXPECT_TRUE(textAfterwards) << "the running flag is set again after a refused Cancel";
}

}  // namespace
