/*
 * Runs one service action on a device, chosen by the operation code: clock correction, full date
 * and time setting, or valve movement. The other codes have a caption but no steps. The setters
 * must be called before the operation runs. Afterwards the getters and JournalDetail read what was
 * kept: the clock difference, whether the clock was written, and the time written. The computer's
 * time comes from m_clock, so a test can replace it.
 */
#include "operations/servop.h"

#include "device/deviceio_rzk.h"
#include "operations/clockcorrection.h"

#include <QDateTime>

// m_timeToSet starts at the construction time, but it is written only when SetTimeToSet asks for
// the caller's own time.
CServOp::CServOp(const CParamTaskIO& task, int opCode)
    : CDeviceOperation(task), m_opCode(opCode), m_timeToSet(QDateTime::currentSecsSinceEpoch()),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

QString CServOp::GetCaption() const
{
    switch (m_opCode) {
    case OP_TIME_SYNC:
        return QStringLiteral("Корректировка даты/времени");
    case OP_TIME_SET:
        return QStringLiteral("Установка даты/времени");
    case OP_SET_PORT:
        return QStringLiteral("Установка параметров порта связи");
    case OP_SET_ADDRESS:
        return QStringLiteral("Установка сетевого адреса");
    case OP_READ_SERVICE:
        return QStringLiteral("Считывание служебной информации");
    case OP_MOVE_FLAP:
        return QStringLiteral("Управление передвижением клапана");
    default:
        return {};
    }
}

void CServOp::SetTimeToSet(int64_t time, bool ownTime)
{
    m_timeToSet = time;
    m_ownTime = ownTime;
}

void CServOp::SetFlapMove(double stroke, bool systemB)
{
    m_stroke = stroke;
    m_systemB = systemB;
}

bool CServOp::DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev)
{
    switch (m_opCode) {
    case OP_TIME_SYNC:
        return CorrectClock(frame, dev);
    case OP_TIME_SET: {
        // The computer's time is taken right before writing, not when the command was given.
        const int64_t time = m_ownTime ? m_timeToSet : m_clock();
        if (!dev.WriteTimeDev(QDateTime::fromSecsSinceEpoch(time)))
            return false;
        // Recorded only after a successful write, so it stays 0 when the write fails.
        m_timeWritten = time;
        return true;
    }
    case OP_MOVE_FLAP:
        return dev.MoveFlap(m_stroke, m_systemB ? CDeviceIO_RZK::SYSTEM_B : CDeviceIO_RZK::SYSTEM_A) != 0;
    default:
        return true;  // the codes no command uses have no steps
    }
}

bool CServOp::CorrectClock(COperationFrame& frame, CDeviceIO_RZK& dev)
{
    QDateTime deviceTime;
    if (!dev.ReadTimeDev(deviceTime))
        return false;
    const int64_t now = m_clock();
    const SClockDecision decision = DecideClockCorrection(now, deviceTime.toSecsSinceEpoch());
    // The difference is kept before acting, so the journal can report it even when nothing is
    // written or the correction is refused.
    m_clockDiff = decision.diff;
    switch (decision.action) {
    case EClockCorrection::Nothing:
        return true;
    case EClockCorrection::Write:
        // Writes the computer's current time, not the device time shifted by the difference.
        m_clockWritten = dev.WriteTimeDev(QDateTime::fromSecsSinceEpoch(now)) != 0;
        return m_clockWritten;
    default:
        frame.SetLastErrorText(ClockRefusalText(decision));
        return false;
    }
}

QString CServOp::JournalDetail() const
{
    switch (m_opCode) {
    case OP_TIME_SYNC:
        // Without a write only the difference is reported. With a write the sign is spelled out: a
        // difference of 12 gives +12, -5 gives −5, and 0 gives 0.
        if (!m_clockWritten)
            return QStringLiteral("часы не скорректированы: разница %1 с").arg(m_clockDiff);
        // The device clock moves by the computer's lead over it.
        return QStringLiteral("часы скорректированы на %1%2 с")
            .arg(m_clockDiff < 0 ? QStringLiteral("−") : m_clockDiff > 0 ? QStringLiteral("+") : QString())
            .arg(m_clockDiff < 0 ? -m_clockDiff : m_clockDiff);
    case OP_TIME_SET:
        return QStringLiteral("часы установлены: %1")
            .arg(QDateTime::fromSecsSinceEpoch(m_timeWritten).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    case OP_MOVE_FLAP:
        // Positive strokes get a plus sign: 25 gives +25%, -10 gives -10%, and 0 gives 0%.
        return QStringLiteral("клапан %1: %2%")
            .arg(m_systemB ? QStringLiteral("B") : QStringLiteral("A"))
            .arg(m_stroke > 0 ? QStringLiteral("+%1").arg(m_stroke) : QString::number(m_stroke));
    default:
        return {};
    }
}
