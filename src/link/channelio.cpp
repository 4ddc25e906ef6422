#include "link/channelio.h"

#include "link/operationcontext.h"

#include <QElapsedTimer>

CChannelIOBase::CChannelIOBase(COperationContext* ctx, std::atomic<int>* running)
    : m_ctx(ctx), m_running(running)
{
}

CChannelIOBase::~CChannelIOBase() = default;

bool CChannelIOBase::CanProceed() const
{
    return m_running == nullptr || m_running->load() != 0 || m_override.load();
}

int CChannelIOBase::WaitData(unsigned count, uint32_t first, uint32_t next)
{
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
        if (timer.elapsed() > static_cast<qint64>(first))
            return 0;
        IdleWait();
    }

    // The rest: each new byte within `next` ms of the last growth.
    timer.start();
    while (waiting < count) {
        if (!CanProceed())
            return 0;
        if (timer.elapsed() > static_cast<qint64>(next))
            return 0;
        unsigned now = 0;
        if (!PollRxCount(now)) {
            m_waitFailed = true;
            return 0;
        }
        if (now > waiting) {
            waiting = now;
            timer.start();
        } else {
            IdleWait();
        }
    }
    return CanProceed() ? 1 : 0;
}

uint32_t CChannelIOBase::SetDelAnsw(uint32_t delAnsw)
{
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
