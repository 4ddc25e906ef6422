/*
 * Implements the transport-independent half of a device link: waiting for input by the answer and
 * inter-byte timeouts, collecting an answer, dropping stray input and telling traffic to
 * observers. Subclasses supply PollRxCount, BlockForInput, Read and LineTimeUs. ReceiveBytes
 * drives CollectBytes, which waits through WaitAnswer or WaitNextByte (both WaitData), reads what
 * has arrived and checks the complete rule. Every wait is cut into steps by FlagCheckStep and can
 * be woken by the context's CWakeEvent, so clearing the running flag stops it quickly. The last
 * request and the first-byte time are recorded only while FrameObservers::Any is true.
 */
#include "link/channelio.h"

#include "link/linkoptions.h"
#include "link/operationcontext.h"

#include <QElapsedTimer>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

// The early end of answers starts from the process-wide option; SetAnswerEndsAtLength may change
// it later.
CChannelIOBase::CChannelIOBase(COperationContext* ctx, std::atomic<int>* running)
    : m_ctx(ctx), m_running(running), m_answerEndsAtLength(LinkOptions::AnswerEndsAtLength())
{
}

CChannelIOBase::~CChannelIOBase() = default;

bool CChannelIOBase::CanProceed() const
{
    return m_running == nullptr || m_running->load() != 0 || m_override.load();
}

int CChannelIOBase::WaitData(unsigned count, uint32_t first, uint32_t next)
{
    // Cleared at each call so that LastWaitFailed describes this wait only.
    m_waitFailed = false;
    unsigned waiting = 0;

    // The first byte: within `first` ms.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!CanProceed())
            return 0;
        if (!PollRxCount(waiting)) {
            m_waitFailed = true;
            return 0;
        }
        if (waiting > 0)
            break;
        // One ms is added so the wait lasts at least `first` whole ms. Example: first = 500 with
        // 200 ms elapsed leaves 301 ms to block.
        const qint64 left = static_cast<qint64>(first) + 1 - timer.elapsed();
        if (left <= 0)
            return 0;
        // The block may end early on a wake, a step limit or a byte, so the loop polls again.
        WaitForInput(static_cast<int>(left));
    }

    // The rest: each new byte within `next` ms of the last growth.
    timer.start();
    while (waiting < count) {
        if (!CanProceed())
            return 0;
        const qint64 left = static_cast<qint64>(next) + 1 - timer.elapsed();
        if (left <= 0)
            return 0;
        WaitForInput(static_cast<int>(left));
        unsigned now = 0;
        if (!PollRxCount(now)) {
            m_waitFailed = true;
            return 0;
        }
        if (now > waiting) {
            waiting = now;
            timer.start();
        }
    }
    // A cancel during the last block still turns a full count into 0.
    return CanProceed() ? 1 : 0;
}

const CWakeEvent* CChannelIOBase::CancelEvent() const
{
    // Only the context's own flag has an event tied to it. A caller's separate flag, or an event
    // with no descriptor, gets none.
    if (m_ctx && m_running == &m_ctx->RunningFlag() && m_ctx->RunningFlag().WakeEvent().Fd() >= 0)
        return &m_ctx->RunningFlag().WakeEvent();
    return nullptr;
}

int CChannelIOBase::FlagCheckStep(int ms) const
{
    // A flag cleared without its event (or a flag of the caller's own, which has none) is
    // seen between blocks of this length; with the event, Cancel wakes the wait at once.
    constexpr int WITH_EVENT_MS = 50;
    constexpr int WITHOUT_EVENT_MS = 10;
    if (!m_running)
        return ms;
    // Example: ms = 1000 blocks 50 ms at a time with the event and 10 ms without. With no running
    // flag at all, the whole 1000 ms is one block.
    return std::min(ms, CancelEvent() ? WITH_EVENT_MS : WITHOUT_EVENT_MS);
}

void CChannelIOBase::WaitForInput(int ms)
{
    const CWakeEvent* wake = CancelEvent();
    BlockForInput(FlagCheckStep(ms), wake ? wake->Fd() : -1);
    // A Cancel refused meanwhile leaves the event signalled; the caller looks at the flags.
    if (wake)
        wake->Drain();
}

int64_t CChannelIOBase::LineTimeUs(unsigned) const
{
    // The base link has no line speed, so SleepWhileLineCarries computes a negative sleep here and
    // never sleeps.
    return 0;
}

void CChannelIOBase::SleepCancellably(int64_t us)
{
    const CWakeEvent* wake = CancelEvent();
    // The deadline is absolute on the steady clock, so steps cut short by a wake do not lengthen
    // the sleep.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    for (;;) {
        if (!CanProceed())
            return;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        // Each step is at most one FlagCheckStep, so a flag cleared without an event is still
        // seen. FlagCheckStep(INT_MAX) gives that step length alone, or INT_MAX ms when there is
        // no flag.
        const int64_t stepUs = std::min<int64_t>(left.count(), int64_t{FlagCheckStep(INT_MAX)} * 1000);
        const timespec step{static_cast<time_t>(stepUs / 1000000), static_cast<long>(stepUs % 1000000) * 1000};
        // poll ignores an entry whose descriptor is -1 and only sleeps. With the event, it wakes
        // the moment Cancel signals.
        pollfd fd{wake ? wake->Fd() : -1, POLLIN, 0};
        ppoll(&fd, 1, &step, nullptr);
        // Draining lets the next step block again instead of returning at once on an event that is
        // still signalled.
        if (wake && (fd.revents & POLLIN))
            wake->Drain();
    }
}

CChannelIOBase::EReceiveEnd CChannelIOBase::ReceiveBytes(QByteArray& bytes,
                                                         const CompleteRule& complete,
                                                         const LengthRule& length)
{
    QByteArray dropped;
    // Reset so that a receive reading nothing does not carry the previous answer's start time.
    m_firstByteAt.reset();
    const EReceiveEnd end = CollectBytes(bytes, dropped, complete, length);
    if (!FrameObservers::Any())
        return end;
    const EFrameKind kind = m_modemDialogue ? EFrameKind::ModemReply : EFrameKind::Answer;
    switch (end) {
    case EReceiveEnd::Complete: PublishFrame(kind, EFrameEnd::Complete, bytes, m_firstByteAt); break;
    case EReceiveEnd::Silence: PublishFrame(kind, EFrameEnd::Silence, bytes, m_firstByteAt); break;
    case EReceiveEnd::Nothing: PublishFrame(kind, EFrameEnd::Nothing, bytes); break;
    // A failed receive is published only when some bytes came before the failure.
    case EReceiveEnd::Failed:
        if (!bytes.isEmpty())
            PublishFrame(kind, EFrameEnd::Broken, bytes, m_firstByteAt);
        break;
    }
    if (!dropped.isEmpty())
        PublishFrame(EFrameKind::Stray, EFrameEnd::Complete, dropped);
    return end;
}

CChannelIOBase::EReceiveEnd CChannelIOBase::CollectBytes(QByteArray& bytes, QByteArray& dropped,
                                                         const CompleteRule& complete,
                                                         const LengthRule& length)
{
    bytes.clear();
    // The early end needs both the option and a rule; without either, every answer runs until
    // silence.
    const bool endAtLength = m_answerEndsAtLength && complete;
    for (;;) {
        if (!CanProceed())
            return EReceiveEnd::Failed;
        const int waiting = bytes.isEmpty() ? WaitAnswer(1) : WaitNextByte(1);
        if (!CanProceed())
            return EReceiveEnd::Failed;
        if (!waiting) {
            // A polling error fails the receive, except when the far end closed the line after
            // sending something. Those bytes are then kept as an answer ended by silence.
            if (LastWaitFailed() && !(LineClosed() && !bytes.isEmpty()))
                return EReceiveEnd::Failed;
            return bytes.isEmpty() ? EReceiveEnd::Nothing : EReceiveEnd::Silence;
        }
        // Everything that has arrived is taken in one read; a complete answer ends at its
        // last byte, and what came behind it is left out as stray input.
        const int start = static_cast<int>(bytes.size());
        // At least one byte is read, since the wait reported data even if the count now reads 0.
        const int count = std::max(1, GetRxCount());
        bytes.resize(start + count);
        if (!Read(reinterpret_cast<uint8_t*>(bytes.data()) + start, static_cast<unsigned>(count))) {
            // After a failed read the unfilled tail is cut, so bytes holds only what came before.
            bytes.truncate(start);
            return EReceiveEnd::Failed;
        }
        if (start == 0 && FrameObservers::Any())
            m_firstByteAt = std::chrono::steady_clock::now();
        if (!endAtLength)
            continue;
        // Lengths are tried upward from start + 1, so the shortest prefix the rule accepts wins.
        // Example: with 5 bytes held and 4 new ones, lengths 6 to 9 are tested; an answer complete
        // at 7 keeps 7 bytes and drops 2.
        for (int size = start + 1; size <= start + count; ++size) {
            const QByteArray prefix = QByteArray::fromRawData(bytes.constData(), size);
            if (complete(prefix)) {
                if (size < bytes.size() && FrameObservers::Any())
                    dropped = bytes.mid(size);
                bytes.truncate(size);
                return EReceiveEnd::Complete;
            }
        }
        if (length)
            SleepWhileLineCarries(length(bytes), static_cast<size_t>(bytes.size()));
    }
}

void CChannelIOBase::SleepWhileLineCarries(size_t total, size_t received)
{
    // The sleep ends this long before the rest can be complete, so that a late timer still
    // wakes the receive in time to take the answer the moment it is; a shorter sleep would
    // gain nothing.
    constexpr int64_t WAKE_BEFORE_US = 400;
    constexpr int64_t SHORTEST_US = 300;
    if (total <= received)
        return;
    // Example at 9600 baud with 20 characters still due: LineTimeUs gives 20833 µs, minus 400 is
    // 20433 µs. The result is then capped at the inter-byte timeout, taken in µs.
    const int64_t us = std::min<int64_t>(LineTimeUs(static_cast<unsigned>(total - received)) - WAKE_BEFORE_US,
                                         int64_t{GetDelBytesMax()} * 1000);
    // Sleeps under 300 µs are skipped, negative ones included.
    if (us >= SHORTEST_US)
        SleepCancellably(us);
}

void CChannelIOBase::DiscardInput()
{
    // A few rounds take what has arrived; a line that keeps sending is not waited out.
    constexpr int MAX_ROUNDS = 8;
    // Ends early when nothing is waiting, a read fails, the link closes or the operation may no
    // longer proceed.
    for (int round = 0; round < MAX_ROUNDS && m_open && CanProceed(); ++round) {
        const int waiting = GetRxCount();
        if (waiting <= 0)
            return;
        QByteArray stray(waiting, Qt::Uninitialized);
        // A failed read stops the discard, and its bytes are not published.
        if (!Read(reinterpret_cast<uint8_t*>(stray.data()), static_cast<unsigned>(waiting)))
            return;
        if (FrameObservers::Any())
            PublishFrame(EFrameKind::Stray, EFrameEnd::Complete, stray);
    }
}

uint32_t CChannelIOBase::SetDelAnsw(uint32_t delAnsw)
{
    // Without parameters the timeout is left as it is, and 0 is returned as the old value.
    if (!m_paramSet)
        return 0;
    const uint32_t old = del_answ;
    del_answ = delAnsw;
    return old;
}

uint32_t CChannelIOBase::GetDelAnsw() const
{
    return m_paramSet ? del_answ : 0;
}

uint16_t CChannelIOBase::SetDelBytesMax(uint16_t delBytesMax)
{
    if (!m_paramSet)
        return 0;
    const uint16_t old = del_bytes_max;
    del_bytes_max = delBytesMax;
    return old;
}

uint16_t CChannelIOBase::GetDelBytesMax() const
{
    return m_paramSet ? del_bytes_max : 0;
}

int CChannelIOBase::WaitAnswer(unsigned count)
{
    return WaitData(count, GetDelAnsw(), GetDelBytesMax());
}

int CChannelIOBase::WaitNextByte(unsigned count)
{
    return WaitData(count, GetDelBytesMax(), GetDelBytesMax());
}

int CChannelIOBase::IsRxEmpty()
{
    return GetRxCount() == 0 ? 1 : 0;
}

int CChannelIOBase::GetRxCount()
{
    unsigned count = 0;
    // A closed link answers 0 without polling.
    if (!m_open || !PollRxCount(count))
        return 0;
    return static_cast<int>(count);
}

void CChannelIOBase::ReportError(const QString& text)
{
    if (m_ctx)
        m_ctx->SetLastErrorText(text);
}

void CChannelIOBase::ReportOperation(const QString& text)
{
    if (m_ctx)
        m_ctx->SetOperationText(text);
}

void CChannelIOBase::NotifyTraffic(bool sent, const uint8_t* bytes, unsigned count)
{
    if (m_observer && count > 0)
        m_observer(sent, bytes, count);
    // Only written bytes become frames here; received bytes are published by ReceiveBytes as whole
    // answers.
    if (sent && count > 0 && FrameObservers::Any()) {
        const QByteArray frame(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
        // Modem commands are not remembered, so an answer frame is paired only with the last
        // request outside the modem dialogue.
        if (!m_modemDialogue)
            m_lastRequest = frame;
        PublishFrame(m_modemDialogue ? EFrameKind::ModemCommand : EFrameKind::Request, EFrameEnd::Written, frame);
    }
}

void CChannelIOBase::PublishFrame(EFrameKind kind, EFrameEnd end, const QByteArray& bytes,
                                  std::optional<std::chrono::steady_clock::time_point> began)
{
    const auto now = std::chrono::steady_clock::now();
    SLinkFrame frame;
    frame.time = QDateTime::currentDateTime();
    const auto start = began.value_or(now);
    // silenceUs is the gap from the end of the previous frame to the first byte of this one. It
    // stays unset for the first frame and whenever the start is not later.
    if (m_lastFrameEnd && start > *m_lastFrameEnd)
        frame.silenceUs = std::chrono::duration_cast<std::chrono::microseconds>(start - *m_lastFrameEnd).count();
    frame.kind = kind;
    frame.end = end;
    frame.bytes = bytes;
    if (kind == EFrameKind::Answer)
        frame.request = m_lastRequest;
    frame.source = m_source;
    // The end mark is the publication time even for a frame that began earlier, and the next gap
    // is measured from it.
    m_lastFrameEnd = now;
    FrameObservers::Publish(frame);
}

QString CChannelIOBase::ShortWriteText(unsigned written, unsigned needed)
{
    return QStringLiteral("Не все данные записаны...\n(записано:%1, необходимо:%2)")
        .arg(written)
        .arg(needed);
}

QString CChannelIOBase::ShortReadText(unsigned read, unsigned needed)
{
    return QStringLiteral("Не все данные считаны...\n(считано:%1, необходимо:%2)")
        .arg(read)
        .arg(needed);
}
