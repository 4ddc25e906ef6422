/*
 * Runs one operation's DoWork on a worker QThread and ends it on the front-end thread, either from
 * the queued end message or from Cancel. A binary semaphore arbitrates between them: the worker
 * holds it while working and releases it as its last step, OnEndMessage waits for it without
 * limit, and Cancel waits up to the cancel wait, so End runs only after the worker has let go. End
 * sets m_ended, publishes the journal entry and calls OnEnded and the end handler; later end
 * messages are dropped. A refused Cancel restores the running flag and holds workers at a gate
 * while the busy message is shown.
 */
#include "operations/operationframe.h"

#include "operations/journal.h"

#include "storage/messagesink.h"
#include "operations/opresult.h"

#include <QEventLoop>
#include <QObject>
#include <QThread>

COperationFrame::COperationFrame(IMessageSink* sink)
    : m_sink(sink), m_receiver(std::make_unique<QObject>())
{
}

COperationFrame::~COperationFrame()
{
    // The worker releases the lock as its last action; wait for its thread to return so
    // nothing of this frame is touched afterwards.
    if (m_thread)
        m_thread->wait();
}

int COperationFrame::Exec(COperation& op)
{
    QEventLoop loop;
    // The lambda refers to the local loop, so the previous handler is restored before Exec
    // returns; the previous handler still runs first on each end.
    auto previous = m_endHandler;
    m_endHandler = [&loop, previous](int code) {
        if (previous)
            previous(code);
        loop.exit(code);
    };
    Start(op);
    // If Start returned at once because the frame had already run, m_ended is already set and
    // nothing would exit the loop.
    if (!m_ended)
        loop.exec();
    m_endHandler = previous;
    return m_resultCode;
}

void COperationFrame::Start(COperation& op)
{
    if (m_started)
        return;
    m_started = true;
    m_caption = op.GetCaption();
    m_op = &op;
    m_startedAt = std::chrono::steady_clock::now();
    m_received.clear();
    // Set before the thread starts, so DoWork never sees a cleared flag left from an earlier
    // state.
    RunningFlag() = 1;
    OnStarted();
    // The lambda keeps op by reference; the destructor and Stop wait for this thread, so op must
    // outlive them.
    m_thread.reset(QThread::create([this, &op] { WorkerMain(op); }));
    m_thread->start();
}

void COperationFrame::WorkerMain(COperation& op)
{
    if (!m_lock.try_acquire_for(std::chrono::milliseconds(1)))
        return;
    const int code = op.DoWork(*this);
    // After a refused Cancel the worker waits here until the message is answered, and only then
    // reads the running flag it restored.
    PassGate();
    // When Cancel has cleared the flag, no end message is posted; the release below lets Cancel's
    // wait succeed and end with OP_RESULT_CANCEL.
    if (IsRunning())
        PostEndMessage(code, 0);
    m_lock.release();
}

void COperationFrame::PostEndMessage(int code, int param)
{
    QMetaObject::invokeMethod(
        m_receiver.get(), [this, code, param] { OnEndMessage(code, param); },
        Qt::QueuedConnection);
}

void COperationFrame::OnEndMessage(int code, int param)
{
    if (m_ended)
        return;  // a Cancel that got the lock has ended the operation already
    // Blocks until the worker's final release, which follows the post, so End never overlaps the
    // worker's use of the device.
    m_lock.acquire();
    m_result = param;
    End(code == OP_RESULT_OK ? OP_RESULT_OK : code);
}

void COperationFrame::End(int code)
{
    m_ended = true;
    m_resultCode = code;
    PublishJournalEntry(code);
    OnEnded(code);
    if (m_endHandler)
        m_endHandler(code);
}

void COperationFrame::PublishJournalEntry(int code)
{
    SJournalEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.operation = m_caption;
    entry.result = JournalResultText(code, GetLastErrorText());
    entry.ok = code == OP_RESULT_OK;
    entry.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_startedAt).count();
    if (m_op) {
        entry.device = m_op->JournalDevice();
        // Detail is asked for only on success; a failed or cancelled entry carries just the
        // device.
        if (entry.ok)
            entry.detail = m_op->JournalDetail();
    }
    Journal::Publish(entry);
}

ECancelOutcome COperationFrame::Cancel()
{
    if (!m_started || m_ended)
        return ECancelOutcome::NotRunning;
    // Nothing changes while busy: the running flag stays set and the worker is not waited for.
    if (BusyFlag().load() != 0)
        return ECancelOutcome::Ignored;
    // Cleared first so the worker stops at its next exchange and can release the lock within the
    // wait.
    RunningFlag() = 0;
    if (m_lock.try_acquire_for(m_cancelWait)) {
        End(OP_RESULT_CANCEL);
        return ECancelOutcome::Cancelled;
    }
    // Refused: the worker goes on as if Cancel had not been pressed, but is held at its next
    // exchange or check point until the user has read the busy message.
    CloseGate();
    RunningFlag() = 1;
    if (m_sink) {
        // Whole seconds, truncated: the default 10000 ms gives 10, a wait of 1500 ms gives 1.
        const auto seconds = static_cast<unsigned>(m_cancelWait.count() / 1000);
        m_sink->ShowError(FormatBusyMessage(seconds), GetErrorCaption());
    }
    // The gate stays closed for as long as ShowError takes to return.
    OpenGate();
    return ECancelOutcome::Refused;
}

void COperationFrame::Stop()
{
    if (m_started && !m_ended)
        RunningFlag() = 0;
    // Opened even when not running, so a worker held at the gate gets through and sees the cleared
    // flag instead of blocking the wait below.
    OpenGate();
    if (m_thread)
        m_thread->wait();
}

void COperationFrame::RequestCancel()
{
    // m_receiver was made on the front-end thread, so the queued Cancel runs there whatever thread
    // asks.
    QMetaObject::invokeMethod(m_receiver.get(), [this] { Cancel(); }, Qt::QueuedConnection);
}

void COperationFrame::SetEndHandler(std::function<void(int)> handler)
{
    m_endHandler = std::move(handler);
}

bool COperationFrame::PassGate()
{
    std::unique_lock lock(m_gateMutex);
    if (!m_gateClosed)
        return false;
    ++m_gateWaiters;
    // The predicate rechecks the flag, so a spurious wakeup does not let the worker through while
    // the gate is closed.
    m_gateCond.wait(lock, [this] { return !m_gateClosed; });
    --m_gateWaiters;
    return true;
}

int COperationFrame::GetGateWaiters() const
{
    std::lock_guard lock(m_gateMutex);
    return m_gateWaiters;
}

void COperationFrame::CloseGate()
{
    std::lock_guard lock(m_gateMutex);
    m_gateClosed = true;
}

void COperationFrame::OpenGate()
{
    {
        std::lock_guard lock(m_gateMutex);
        m_gateClosed = false;
    }
    // Notified after the mutex is released; every waiter rechecks m_gateClosed under the mutex.
    m_gateCond.notify_all();
}

QString FormatBusyMessage(unsigned seconds)
{
    return QString::asprintf("Объект занят в течении %u сек.\nПридётся вернуться к процессу чтения...",
                             seconds);
}
