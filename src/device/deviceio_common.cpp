#include "device/deviceio_rzk.h"

#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"

#include <QThread>

#include <algorithm>

void CDeviceIO_RZK::Pause() const
{
    QThread::msleep(PAUSE_AFTER_EXCHANGE_MS);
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
