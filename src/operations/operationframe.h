#pragma once

#include "link/operationcontext.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>

class IMessageSink;
class COperationFrame;
class QObject;
class QThread;

// The work of one operation. Its DoWork runs on the operation's own worker thread while
// the worker holds the operation lock.
class COperation
{
public:
    virtual ~COperation() = default;
    // Caption of the operation's progress window.
    virtual QString GetCaption() const = 0;
    // The worker's own steps; returns the code of the end message (OP_RESULT_OK or
    // OP_RESULT_FAILED). The frame posts it only while the running flag is set.
    virtual int DoWork(COperationFrame& frame) = 0;
    // The device the operation works on, for the operation log (empty for a group task).
    virtual QString JournalDevice() const { return {}; }
    // What the operation did, for the operation log ("1920 ч"); asked once it has ended.
    virtual QString JournalDetail() const { return {}; }
};

// What a Cancel request came to.
enum class ECancelOutcome : int
{
    NotRunning,  // nothing to cancel (not started or already ended)
    Ignored,     // the busy flag was set
    Cancelled,   // the worker finished: the operation ended with OP_RESULT_CANCEL
    Refused,     // the worker did not finish in time: the busy message was shown, it goes on
};

// The frame every operation runs in: one worker thread, the operation lock, the running
// and busy flags, the end message and Cancel.
//
// The lock has the semantics of an auto-reset event created signalled. The worker takes it
// with a 1 ms limit before touching a device and releases it as its very last action,
// right after posting the end message; the front-end thread takes it without limit on the
// end message and with the cancel wait (10 s) on Cancel, so an operation never ends while
// its worker still holds a connection.
//
// Instead of suspending the worker while a refused Cancel is reported, the frame sets the
// running flag back and closes a gate that the worker passes before every exchange and at
// its check points (PassGate); the gate opens once the user has answered the message.
//
// Front-end thread: the thread that constructs the frame. Exec runs a local event loop
// there; a front end with its own loop uses Start, Cancel and SetEndHandler instead.
class COperationFrame : public COperationContext
{
public:
    static constexpr std::chrono::milliseconds kDefaultCancelWait{10000};

    explicit COperationFrame(IMessageSink* sink = nullptr);
    ~COperationFrame() override;

    // Starts the operation and waits in an event loop for its end; the result code.
    int Exec(COperation& op);

    // Starts the worker (the progress window has just been shown). Only once per frame.
    void Start(COperation& op);
    // The Cancel button or closing the progress window.
    ECancelOutcome Cancel();
    // Thread-safe: queues a Cancel for the front-end thread.
    void RequestCancel();
    // The front end goes away: the worker is told to stop (a worker held at the gate is let
    // through to see it) and its thread is waited for. No end message follows.
    void Stop();
    // Called on the front-end thread with the result code when the operation ends.
    void SetEndHandler(std::function<void(int)> handler);

    bool IsStarted() const { return m_started; }
    bool IsEnded() const { return m_ended; }
    int GetResultCode() const { return m_resultCode; }
    // The second parameter of the end message.
    int GetResult() const { return m_result; }
    QString GetCaption() const { return m_caption; }
    IMessageSink* GetMessageSink() const { return m_sink; }

    // Bytes the worker hands to the caller; emptied when the worker starts.
    QByteArray& ReceivedData() { return m_received; }

    void SetCancelWait(std::chrono::milliseconds wait) { m_cancelWait = wait; }
    std::chrono::milliseconds GetCancelWait() const { return m_cancelWait; }

    // Worker side: blocks while a refused Cancel is being reported. True when it waited.
    bool PassGate() override;
    // Workers currently held at the gate.
    int GetGateWaiters() const;

protected:
    // Front-end hooks, called on the front-end thread.
    virtual void OnStarted() {}
    virtual void OnEnded(int /*resultCode*/) {}

private:
    void WorkerMain(COperation& op);
    void PostEndMessage(int code, int param);
    void OnEndMessage(int code, int param);
    void End(int code);
    void CloseGate();
    void OpenGate();
    void PublishJournalEntry(int code);

    IMessageSink* m_sink;
    COperation* m_op = nullptr;
    std::chrono::steady_clock::time_point m_startedAt;
    std::binary_semaphore m_lock{1};
    std::unique_ptr<QObject> m_receiver;
    std::unique_ptr<QThread> m_thread;
    std::function<void(int)> m_endHandler;
    QByteArray m_received;
    QString m_caption;
    std::chrono::milliseconds m_cancelWait = kDefaultCancelWait;
    bool m_started = false;
    bool m_ended = false;
    int m_resultCode = 0;
    int m_result = 0;

    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateCond;
    bool m_gateClosed = false;
    int m_gateWaiters = 0;
};

// The busy message of a refused Cancel for a wait of the given seconds.
QString FormatBusyMessage(unsigned seconds);
