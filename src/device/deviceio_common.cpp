#include "device/deviceio_rzk.h"

#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

// A timed wake-up comes 0.05–0.2 ms late (timer slack and scheduling, more in a virtual
// machine). The pause sleeps until this much before it ends and watches the clock for the rest,
// so the next request goes out when the pause is over: at most 0.5 % of a core while reading.
constexpr auto WAKE_EARLY = std::chrono::microseconds(250);

// Sleeps until `until` with the thread's timer slack at its least; the slack is put back
// afterwards.
void SleepUntil(std::chrono::steady_clock::time_point until)
{
    const auto wake = until - WAKE_EARLY;
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(sinceEpoch / 1000000000), static_cast<long>(sinceEpoch % 1000000000)};
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // steady_clock is CLOCK_MONOTONIC here.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    if (slack > 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
    while (std::chrono::steady_clock::now() < until) {
    }
}

}  // namespace

void CDeviceIO_RZK::Pause() const
{
    const auto from = m_answerEnd.value_or(std::chrono::steady_clock::now());
    SleepUntil(from + std::chrono::milliseconds(PAUSE_AFTER_EXCHANGE_MS));
}

int CDeviceIO_RZK::SystemArea(int system, int areaA, int areaB)
{
    return system == SYSTEM_B ? areaB : areaA;
}

int CDeviceIO_RZK::ReadArea(const QString& opText, int area, ModBus::CMBFrameAnswerBase& answer)
{
    if (m_ctx)
        m_ctx->SetOperationText(opText);
    const SRegArea ra = GetRegArea(m_type_dev, area);
    if (ra.count == 0)
        return 0;
    const ModBus::CMBFraneRDRegisters request(m_task.modbus_mode, m_task.num_net, ra.start, ra.count);
    if (!Transact(&request, &answer))
        return 0;
    Pause();
    return 1;
}

int CDeviceIO_RZK::WriteArea(const QString& opText, int area, const QByteArray& wire)
{
    if (m_ctx)
        m_ctx->SetOperationText(opText);
    const SRegArea ra = GetRegArea(m_type_dev, area);
    if (ra.count == 0)
        return 0;
    const ModBus::CMBFraneWRRegisters request(m_task.modbus_mode, m_task.num_net, ra.start, ra.count,
                                              ByteData(wire), static_cast<unsigned>(wire.size()));
    ModBus::CMBFrameAnswerBase answer;
    if (!Transact(&request, &answer))
        return 0;
    Pause();
    return 1;
}

bool CDeviceIO_RZK::UsableBytes(const ModBus::CMBFrameAnswerBase& answer, const uint8_t*& bytes, size_t& count)
{
    const uint8_t fn = answer.GetFunction();
    const std::vector<uint8_t>& data = answer.Data();
    if (!answer.IsValid() || !answer.IsNormal() || fn < 1 || fn > 3 || data.empty())
        return false;
    bytes = data.data() + 1;
    count = std::min<size_t>(data[0], data.size() - 1);
    return true;
}

bool CDeviceIO_RZK::ExactBytes(const ModBus::CMBFrameAnswerBase& answer, size_t size, const uint8_t*& bytes)
{
    size_t count = 0;
    return UsableBytes(answer, bytes, count) && answer.Data()[0] == size && answer.Data().size() == size + 1;
}
