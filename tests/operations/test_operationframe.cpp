/*
 * Tests COperationFrame, which runs a COperation's DoWork on a worker thread and brings the end
 * back to the test thread, together with ShowOpResult, which turns a result code and error text
 * into a message on a sink. CLambdaOp lets each test script the worker's steps as a lambda.
 * PostToFrontEnd queues calls onto the test thread to stand in for clicks made while Exec waits.
 * The tests rely on Exec keeping the test thread's event loop turning, because posted Cancel calls
 * must run before it returns. Cancel's outcome depends on the frame's state: whether it is
 * running, BusyFlag, and the cancel wait with its gate.
 */
#include "operations/operationframe.h"
#include "operations/opresult.h"
#include "recordingsink.h"
#include "waitfor.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class CLambdaOp : public COperation
{
public:
    explicit CLambdaOp(std::function<int(COperationFrame&)> work) : m_work(std::move(work)) {}
    // The caption is fixed so a test can check that the frame takes its caption from the operation
    // it runs.
    QString GetCaption() const override { return QStringLiteral("Проба"); }
    int DoWork(COperationFrame& frame) override { return m_work(frame); }

private:
    std::function<int(COperationFrame&)> m_work;
};

// Runs a callable on the front-end (test) thread, as a click would.
void PostToFrontEnd(QObject* target, std::function<void()> call)
{
    // A queued functor runs in the thread that owns the target, so it runs only when that thread
    // processes events.
    QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
}

TEST(OperationFrame, EndMessageCarriesTheWorkersCode)
{
    // workerCode is what DoWork returns, error is the text the worker sets, and shown is the
    // expected message text, or nullptr when no message is expected.
    struct SCase
    {
        int workerCode;
        const char* error;
        int expected;
        const char* shown;
    } cases[] = {
        {OP_RESULT_OK, "", OP_RESULT_OK, nullptr},
        {OP_RESULT_FAILED, "Нет ответа", OP_RESULT_FAILED, "Нет ответа"},
        {OP_RESULT_FAILED, "", OP_RESULT_FAILED, "Ошибка обмена!"},
    };
    for (const SCase& c : cases) {
        CRecordingSink sink;
        COperationFrame frame(&sink);
        // The worker checks that this is empty, so Exec must clear received data before the work
        // starts.
        frame.ReceivedData() = "stale";
        QThread* workerThread = nullptr;
        bool handlerOnFrontEnd = false;
        // This records whether the end handler ran on the application's main thread rather than on
        // the worker.
        frame.SetEndHandler([&](int) { handlerOnFrontEnd = QThread::currentThread() == qApp->thread(); });
        CLambdaOp op([&](COperationFrame& f) {
            workerThread = QThread::currentThread();
            EXPECT_TRUE(f.ReceivedData().isEmpty());
            f.SetLastErrorText(QString::fromUtf8(c.error));
            return c.workerCode;
        });
        const int code = frame.Exec(op);
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(frame.GetResultCode(), c.expected);
        EXPECT_TRUE(frame.IsEnded());
        EXPECT_TRUE(handlerOnFrontEnd);
        EXPECT_NE(workerThread, qApp->thread());
        EXPECT_EQ(frame.GetCaption(), QStringLiteral("Проба"));

        // ShowOpResult returns true only for OP_RESULT_OK. In the third case, an empty error on
        // failure still shows the fixed fallback text.
        EXPECT_EQ(ShowOpResult(frame.GetLastErrorText(), &sink, code), code == OP_RESULT_OK);
        if (c.shown) {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].text, QString::fromUtf8(c.shown));
            EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(sink.messages[0].error, true);
        } else {
            EXPECT_TRUE(sink.messages.empty());
        }
    }
}

TEST(OperationFrame, ShowOpResultTextsAndCaptions)
{
    CRecordingSink sink;
    // A cancel ignores the given text and shows an informational message, with error false.
    EXPECT_FALSE(ShowOpResult(QStringLiteral("не показывается"), &sink, OP_RESULT_CANCEL));
    // Code 7 is no known result, so it gets a generic error message.
    EXPECT_FALSE(ShowOpResult(QString(), &sink, 7));
    // With a null sink nothing is shown, yet the return value still follows the code. That is why
    // only two messages are recorded.
    EXPECT_TRUE(ShowOpResult(QStringLiteral("x"), nullptr, OP_RESULT_OK));
    EXPECT_FALSE(ShowOpResult(QStringLiteral("x"), nullptr, OP_RESULT_FAILED));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Прервано пользователем !"));
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(sink.messages[0].error, false);
    EXPECT_EQ(sink.messages[1].text, QStringLiteral("Неизвестный код результата !"));
    EXPECT_EQ(sink.messages[1].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(sink.messages[1].error, true);
}

TEST(OperationFrame, CancelWhileWaitingForAnAnswerEndsAtOnce)
{
    CRecordingSink sink;
    COperationFrame frame(&sink);
    QObject frontEnd;
    std::atomic<bool> sawCancel{false};
    CLambdaOp op([&](COperationFrame& f) {
        f.SetOperationText(QStringLiteral("Ожидание ответа"));
        // This cancel comes from the worker itself. It clears the running flag, which the
        // following WaitFor sees at once.
        f.RequestCancel();
        // An answer wait: polls the running flag like the link layer does.
        sawCancel = WaitFor([&] { return !f.IsRunning(); });
        // Text set after an accepted cancel does not survive: the frame's error text is empty
        // afterwards.
        f.SetLastErrorText(QStringLiteral("пропадает после отмены"));
        return OP_RESULT_FAILED;
    });
    // The worker's OP_RESULT_FAILED is overridden by the accepted cancel.
    EXPECT_EQ(frame.Exec(op), OP_RESULT_CANCEL);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(frame.GetLastErrorText().isEmpty());
    EXPECT_FALSE(ShowOpResult(frame.GetLastErrorText(), &sink, frame.GetResultCode()));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Прервано пользователем !"));
    // Once the frame has ended, a further Cancel reports NotRunning.
    EXPECT_EQ(frame.Cancel(), ECancelOutcome::NotRunning);
}

TEST(OperationFrame, CancelIsIgnoredWhileBusy)
{
    CRecordingSink sink;
    COperationFrame frame(&sink);
    QObject frontEnd;
    std::atomic<int> outcome{-1};
    std::atomic<bool> stillRunning{false};
    CLambdaOp op([&](COperationFrame& f) {
        // A nonzero BusyFlag makes Cancel return Ignored and leave the running flag set.
        f.BusyFlag() = 1;  // dialling
        PostToFrontEnd(&frontEnd, [&] { outcome = static_cast<int>(f.Cancel()); });
        // The worker waits until the posted Cancel has run on the test thread.
        EXPECT_TRUE(WaitFor([&] { return outcome.load() != -1; }));
        stillRunning = f.IsRunning();
        f.BusyFlag() = 0;
        return OP_RESULT_OK;
    });
    EXPECT_EQ(frame.Exec(op), OP_RESULT_OK);
    EXPECT_EQ(outcome.load(), static_cast<int>(ECancelOutcome::Ignored));
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(OperationFrame, RefusedCancelShowsTheBusyMessageAndTheOperationGoesOn)
{
    EXPECT_EQ(FormatBusyMessage(10),
              QStringLiteral("Объект занят в течении 10 сек.\nПридётся вернуться к процессу чтения..."));

    CRecordingSink sink;
    COperationFrame frame(&sink);
    // A wait of 1000 ms appears in the busy message as 1 second: FormatBusyMessage(1).
    frame.SetCancelWait(std::chrono::milliseconds(1000));
    EXPECT_EQ(frame.GetCancelWait(), std::chrono::milliseconds(1000));
    QObject frontEnd;
    std::atomic<int> outcome{-1};
    std::atomic<bool> heldAtGate{false};
    std::atomic<int> runningWhileShown{-1};
    std::atomic<bool> runningAfterGate{false};
    // onShow runs while the busy message is open. By then the worker must be blocked in PassGate,
    // with the running flag set back to 1.
    sink.onShow = [&] {
        // The worker must be held at its next check point while the message is open.
        EXPECT_TRUE(WaitFor([&] { return frame.GetGateWaiters() > 0; }));
        runningWhileShown = frame.RunningFlag().load();
    };
    CLambdaOp op([&](COperationFrame& f) {
        PostToFrontEnd(&frontEnd, [&] { outcome = static_cast<int>(f.Cancel()); });
        // A step that does not look at the flag; it reaches a check point now and then.
        EXPECT_TRUE(WaitFor([&] { return !f.IsRunning(); }));
        // WaitFor retries PassGate until it returns true, which happens once the message has been
        // closed.
        heldAtGate = WaitFor([&] { return f.PassGate(); });
        runningAfterGate = f.IsRunning();
        f.SetOperationText(QStringLiteral("дальше"));
        return OP_RESULT_OK;
    });
    EXPECT_EQ(frame.Exec(op), OP_RESULT_OK);
    EXPECT_EQ(outcome.load(), static_cast<int>(ECancelOutcome::Refused));
    EXPECT_TRUE(heldAtGate);
    EXPECT_EQ(runningWhileShown.load(), 1) << "held at the gate, the worker is no longer told to stop";
    EXPECT_TRUE(runningAfterGate);
    EXPECT_EQ(frame.GetOperationText(), QStringLiteral("дальше"));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, FormatBusyMessage(1));
    EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(sink.messages[0].error, true);
}

TEST(OperationFrame, EndMessageAfterAnAcceptedCancelIsDropped)
{
    COperationFrame frame;
    CLambdaOp op([&](COperationFrame& f) {
        // The user presses Cancel just as the worker finishes: the Cancel is handled
        // before the end message that follows it.
        f.RequestCancel();
        return OP_RESULT_OK;
    });
    // Even though the worker returns OK, the cancel it requested decides the code.
    EXPECT_EQ(frame.Exec(op), OP_RESULT_CANCEL);
    // The end message is still queued; handling it must neither block nor change the code.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.GetResultCode(), OP_RESULT_CANCEL);
}

TEST(OperationFrame, CancelBeforeStartDoesNothing)
{
    COperationFrame frame;
    // Cancel on a frame that was never started reports NotRunning and does not start it.
    EXPECT_EQ(frame.Cancel(), ECancelOutcome::NotRunning);
    EXPECT_FALSE(frame.IsStarted());
}

}  // namespace
