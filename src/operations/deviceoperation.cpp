/*
 * Runs one device operation on the worker. A factory makes the connection for the network's kind,
 * and a protocol object wraps it. The identity check gates the subclass's own steps, and the
 * connection is then closed with the outcome. The identification text and serial number read
 * during the check stay in the operation for later queries.
 */
#include "operations/deviceoperation.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "link/channeliocom.h"
#include "link/channeliomodem.h"
#include "link/channeliotcpip.h"
#include "operations/opresult.h"

#include <QThread>

std::unique_ptr<CChannelIOBase> CreateChannelIO(int kind, COperationContext* ctx, std::atomic<int>* running)
{
    switch (kind) {
    case CONNECT_COM:
        return std::make_unique<CChannelIOCOM>(ctx, running);
    case CONNECT_MODEM:
        return std::make_unique<CChannelIOModem>(ctx, running);
    case CONNECT_TCPIP:
        return std::make_unique<CChannelIOTCPIP>(ctx, running);
    default:
        return nullptr;
    }
}

QString UnknownChannelText()
{
    return QStringLiteral("Задан неизвестный канал соединения с прибором.");
}

CDeviceOperation::CDeviceOperation(const CParamTaskIO& task) : m_task(task), m_factory(CreateChannelIO) {}

CDeviceOperation::~CDeviceOperation() = default;

int CDeviceOperation::DoWork(COperationFrame& frame)
{
    std::unique_ptr<CChannelIOBase> conn;
    // A task with no network parameters gets no connection and fails with the unknown-channel
    // text, the same as a task of an unknown kind.
    if (m_task.param)
        conn = m_factory(m_task.param->type_connect, &frame, &frame.RunningFlag());
    if (!conn) {
        frame.SetLastErrorText(UnknownChannelText());
        return OP_RESULT_FAILED;
    }
    conn->SetParam(*m_task.param);
    bool ok = false;
    {
        CDeviceIO_RZK dev(&frame, m_task, conn.get(), m_task.type_dev);
        if (conn->IsOpen() || conn->Open()) {
            frame.PassGate();
            QThread::msleep(200);
            ok = CheckIdentity(frame, dev);
            frame.PassGate();
            if (ok)
                ok = DoOwnSteps(frame, dev);
        }
    }
    frame.PassGate();
    // The connection is closed only if it is open, and Close is told whether the operation
    // succeeded.
    if (conn->IsOpen())
        conn->Close(ok);
    return ok ? OP_RESULT_OK : OP_RESULT_FAILED;
}

bool CDeviceOperation::CheckIdentity(COperationFrame& frame, CDeviceIO_RZK& dev)
{
    if (!dev.ReadIdStr(m_idStr) || !CheckIdStr(&frame, m_task.type_dev, m_idStr))
        return false;
    return dev.ReadSerNum(m_serNum) && CheckSerNum(&frame, m_task.ser_num, m_serNum);
}

QString CDeviceOperation::JournalDevice() const
{
    return CDeviceIO_RZK::FrameSourceOf(m_task, m_task.type_dev).device;
}
