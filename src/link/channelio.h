#pragma once

#include "link/frameobserver.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class CChannelParamBase;
class COperationContext;
class CWakeEvent;

// One open link to a device network: serial port, modem or TCP/IP. Moves bytes and waits
// for them by two timeouts (the answer timeout for the first byte, the inter-byte timeout
// for each further one), and reports every failure in words to the running operation.
//
// A call may proceed while there is no running flag, or it is set, or the override flag is
// set (the modem sets it around dialling and hang-up). Writes, reads and waits check this
// and fail quietly when they may not. Lives on one worker thread for one operation.
class CChannelIOBase
{
public:
    CChannelIOBase(COperationContext* ctx, std::atomic<int>* running);
    virtual ~CChannelIOBase();
    CChannelIOBase(const CChannelIOBase&) = delete;
    CChannelIOBase& operator=(const CChannelIOBase&) = delete;

    // Copies the settings when the record is of this connection's kind.
    virtual int SetParam(const CChannelParamBase& param) = 0;
    // The answer and inter-byte timeouts; setters return the old value. All give 0 while
    // no parameters are set.
    virtual uint32_t SetDelAnsw(uint32_t delAnsw);
    virtual uint32_t GetDelAnsw() const;
    virtual uint16_t SetDelBytesMax(uint16_t delBytesMax);
    virtual uint16_t GetDelBytesMax() const;

    virtual int Open() = 0;
    // Always returns 1; close failures are reported only with report set.
    virtual int Close(bool report) = 0;

    // 1 when count bytes are waiting: the first within first ms, each further one within
    // next ms of the previous growth. 0 on time-out, on a polling error (reported) and when
    // the call may no longer proceed. Sleeps in the system until a byte, the deadline or
    // Cancel comes.
    virtual int WaitData(unsigned count, uint32_t first, uint32_t next);
    // WaitData with (answer timeout, inter-byte timeout).
    virtual int WaitAnswer(unsigned count);
    // WaitData with (inter-byte timeout, inter-byte timeout).
    virtual int WaitNextByte(unsigned count);

    // How a receive ended: a complete answer by its own length, silence after some bytes,
    // nothing within the answer timeout, or a failed wait or read (reported) or a call that
    // may no longer proceed.
    enum class EReceiveEnd
    {
        Complete,
        Silence,
        Nothing,
        Failed,
    };
    // Tells whether the bytes received so far form a whole answer.
    using CompleteRule = std::function<bool(const QByteArray& bytes)>;
    // Collects bytes one at a time, the first within the answer timeout, each further one
    // within the inter-byte timeout. With a rule, and the early end on, it returns as soon as
    // the rule accepts the bytes; otherwise, and whenever the rule never accepts, the answer
    // ends when the line falls silent. A line the far end closed ends an answer under way.
    //
    // A length rule tells from the bytes so far how long the whole answer is (0 while it
    // cannot be told). The rest cannot arrive faster than the line carries it, so the receive
    // sleeps through most of that time (never longer than the inter-byte timeout) instead of
    // waking for every byte.
    using LengthRule = std::function<size_t(const QByteArray& bytes)>;
    EReceiveEnd ReceiveBytes(QByteArray& bytes, const CompleteRule& complete = {},
                             const LengthRule& length = {});
    // Drops whatever input is waiting, without waiting for more.
    void DiscardInput();

    // Whether answers end at their length (see LinkOptions); taken from the process-wide
    // choice when the connection is made.
    bool AnswerEndsAtLength() const { return m_answerEndsAtLength; }
    void SetAnswerEndsAtLength(bool on) { m_answerEndsAtLength = on; }

    // 1 when all count bytes were written.
    virtual int Write(const uint8_t* bytes, unsigned count) = 0;
    // 1 when exactly count bytes were read (a count of 0 succeeds).
    virtual int Read(uint8_t* buffer, unsigned count) = 0;
    // 1 when no byte is waiting (also on error).
    virtual int IsRxEmpty();
    // Bytes waiting (0 on error).
    virtual int GetRxCount();

    bool IsOpen() const { return m_open; }
    bool IsParamSet() const { return m_paramSet; }
    // No running flag, or it is set, or the override flag is set.
    bool CanProceed() const;
    // The last WaitData ended on a polling error rather than a time-out or a cancel.
    bool LastWaitFailed() const { return m_waitFailed; }
    // The far end has closed the link (TCP); nothing more will come.
    virtual bool LineClosed() const { return false; }

    // Observer of the byte traffic (sent = true for written bytes), for traces; off when
    // empty. Called on the worker thread.
    using TrafficObserver = std::function<void(bool sent, const uint8_t* bytes, unsigned count)>;
    void SetTrafficObserver(TrafficObserver observer) { m_observer = std::move(observer); }

    // Who the frames that follow belong to, for the frame observers.
    void SetFrameSource(const SFrameSource& source) { m_source = source; }
    const SFrameSource& FrameSource() const { return m_source; }

protected:
    // The input byte count for WaitData; false on a polling error (already reported).
    virtual bool PollRxCount(unsigned& count) = 0;
    // Blocks until input arrives, wakeFd (when not -1) becomes readable, or ms pass; takes
    // in what arrived, so that PollRxCount counts it and the next block waits for more.
    virtual void BlockForInput(int ms, int wakeFd) = 0;

    // Blocks as BlockForInput for at most ms, waking at once when the operation is cancelled.
    void WaitForInput(int ms);
    // Microseconds the line needs to carry count characters; 0 where that is no limit (TCP).
    virtual int64_t LineTimeUs(unsigned count) const;
    // Sleeps for us microseconds without looking at the input, waking at once when the
    // operation is cancelled.
    void SleepCancellably(int64_t us);
    // Sleeps while the line carries the rest of an answer of `total` characters, `received`
    // of which are in.
    void SleepWhileLineCarries(size_t total, size_t received);
    // The event that wakes a blocked wait when the running flag is cleared: the context's,
    // when the connection runs on the context's own flag; else none.
    const CWakeEvent* CancelEvent() const;
    // How long one block may last before the running flag is looked at again.
    int FlagCheckStep(int ms) const;

    void ReportError(const QString& text);
    void ReportOperation(const QString& text);
    void NotifyTraffic(bool sent, const uint8_t* bytes, unsigned count);
    // While set, written bytes and collected replies are the modem's dialogue, not Modbus frames.
    void SetModemDialogue(bool on) { m_modemDialogue = on; }
    static QString ShortWriteText(unsigned written, unsigned needed);
    static QString ShortReadText(unsigned read, unsigned needed);

    COperationContext* m_ctx = nullptr;
    std::atomic<int>* m_running = nullptr;
    bool m_open = false;
    bool m_paramSet = false;
    std::atomic<bool> m_override{false};
    bool m_waitFailed = false;
    uint32_t del_answ = 0;
    uint16_t del_bytes_max = 0;

private:
    EReceiveEnd CollectBytes(QByteArray& bytes, QByteArray& dropped, const CompleteRule& complete,
                             const LengthRule& length);
    // Hands a frame to the frame observers; `began` is when its first byte was in (empty: now).
    void PublishFrame(EFrameKind kind, EFrameEnd end, const QByteArray& bytes,
                      std::optional<std::chrono::steady_clock::time_point> began = {});

    TrafficObserver m_observer;
    bool m_answerEndsAtLength = true;
    SFrameSource m_source;
    bool m_modemDialogue = false;
    // Frame observer state, kept only while somebody listens.
    QByteArray m_lastRequest;
    std::optional<std::chrono::steady_clock::time_point> m_lastFrameEnd;
    std::optional<std::chrono::steady_clock::time_point> m_firstByteAt;
};
