#include "operations/netprobe.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/operationcontext.h"

#include <chrono>

namespace {

// The device protocol with the end of the last answer in view, for timing a reply.
class CTimedDeviceIO : public CDeviceIO_RZK
{
public:
    using CDeviceIO_RZK::CDeviceIO_RZK;

    // The identification text, and the time from the request to the end of its answer.
    int ReadIdStrTimed(QString& idStr, double& replyMs)
    {
        const auto start = std::chrono::steady_clock::now();
        m_answerEnd.reset();
        // One attempt: a probe of an empty address must cost one answer timeout, not several.
        const int ok = ReadIdStr(idStr);
        const auto end = m_answerEnd.value_or(std::chrono::steady_clock::now());
        replyMs = std::chrono::duration<double, std::milli>(end - start).count();
        // A successful read has paused already; a silent address gets the same pause.
        if (!ok && IsRunning())
            Pause();
        return ok;
    }
};

CParamTaskIO SingleAttempt(const CParamTaskIO& task)
{
    CParamTaskIO once(task);
    once.cnt_rep = 0;
    return once;
}

}  // namespace

int DevTypeOfIdStr(const QString& idStr)
{
    const QString name = IdStrToDevTypeName(idStr);
    for (int type = 1; type <= DEV_TYPE_COUNT; ++type)
        if (GetDevTypeName(type) == name)
            return type;
    return DEV_NONE;
}

SProbeReply CNetProbe::ReadId(const CParamTaskIO& task)
{
    SProbeReply reply;
    const CParamTaskIO once = SingleAttempt(task);
    // Every model keeps its identification at the same registers.
    CTimedDeviceIO io(m_ctx, once, m_conn, DEV_RZK04M_03);
    if (m_ctx)
        m_ctx->SetLastErrorText(QString());
    reply.answered = io.ReadIdStrTimed(reply.idStr, reply.replyMs) != 0;
    if (!reply.answered) {
        reply.error = m_ctx ? m_ctx->GetLastErrorText() : QString();
        reply.idStr.clear();
        return reply;
    }
    reply.type_dev = DevTypeOfIdStr(reply.idStr);
    reply.model = GetDevTypeName(reply.type_dev);
    return reply;
}

SProbeReply CNetProbe::Identify(const CParamTaskIO& task)
{
    SProbeReply reply = ReadId(task);
    if (!reply.answered || reply.type_dev == DEV_NONE)
        return reply;
    ReadSerNum(task, reply.type_dev, reply.serNum);
    return reply;
}

bool CNetProbe::ReadSerNum(const CParamTaskIO& task, int type_dev, QString& serNum)
{
    const CParamTaskIO once = SingleAttempt(task);
    CDeviceIO_RZK io(m_ctx, once, m_conn, type_dev);
    if (io.ReadSerNum(serNum))
        return true;
    serNum.clear();
    return false;
}
