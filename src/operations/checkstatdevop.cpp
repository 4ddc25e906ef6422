#include "operations/checkstatdevop.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "link/channelio.h"
#include "operations/opresult.h"

#include <QThread>

CCheckStatDevOp::CCheckStatDevOp(const CArrayEx<_PARAM_IO_OBJ>& objects)
    : m_objects(objects), m_factory(CreateChannelIO)
{
}

QString CCheckStatDevOp::GetCaption() const
{
    return QStringLiteral("Проверка состояния приборов");
}

int CCheckStatDevOp::DoWork(COperationFrame& frame)
{
    int count = 0;
    for (const _PARAM_IO_OBJ& obj : m_objects)
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks)
            count += static_cast<int>(group.devices.size());
    frame.ShowProgress(true);
    frame.SetProgressRange(0, count);
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);
    for (const _PARAM_IO_OBJ& obj : m_objects) {
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks) {
            frame.PassGate();
            if (!frame.IsRunning())
                return OP_RESULT_CANCEL;
            CheckNetwork(frame, group);
        }
    }
    if (!frame.IsRunning())
        return OP_RESULT_CANCEL;
    QThread::msleep(m_endPauseMs);
    return OP_RESULT_OK;
}

void CCheckStatDevOp::CheckNetwork(COperationFrame& frame, const _PARAM_IO_NET_DEVICE_GROUP& group)
{
    _RESULT_CHECK_STATUS_NET netResult;
    CParamTaskIO task;
    task.AssignNetwork(group.net);
    std::unique_ptr<CChannelIOBase> conn;
    if (task.param)
        conn = m_factory(task.param->type_connect, &frame, &frame.RunningFlag());
    if (!conn) {
        netResult.error = UnknownChannelText();
        m_netResults[group.net.id_net_dev] = netResult;
        return;
    }
    conn->SetParam(*task.param);
    frame.SetLastErrorText(QString());
    netResult.opened = conn->Open() ? 1 : 0;
    if (netResult.opened) {
        QThread::msleep(200);
        for (const _PARAM_IO_DEVICE& dev : group.devices) {
            frame.PassGate();
            if (!frame.IsRunning())
                break;
            m_devResults[dev.id_dev] = CheckDevice(frame, task, conn.get(), dev);
            frame.StepProgress();
        }
        conn->Close(true);
    } else {
        netResult.error = frame.GetLastErrorText();
        for (const _PARAM_IO_DEVICE& dev : group.devices) {
            m_devResults[dev.id_dev] = {GetDevTypeName(dev.type_dev), dev.ser_num, 0, QString(), 0};
            frame.StepProgress();
        }
    }
    m_netResults[group.net.id_net_dev] = netResult;
}

_RESULT_CHECK_STATUS_DEV CCheckStatDevOp::CheckDevice(COperationFrame& frame, CParamTaskIO& task,
                                                      CChannelIOBase* conn, const _PARAM_IO_DEVICE& dev)
{
    task.SetDevice(dev);
    CDeviceIO_RZK io(&frame, task, conn, dev.type_dev);
    _RESULT_CHECK_STATUS_DEV result{GetDevTypeName(dev.type_dev), dev.ser_num, 0, QString(), 0};
    // A failing step that leaves no text of its own must not show the previous device's.
    frame.SetLastErrorText(QString());
    QString idStr;
    QString serNum;
    uint16_t state = 0;
    bool ok = io.ReadIdStr(idStr) && CheckIdStr(&frame, dev.type_dev, idStr);
    if (ok)
        result.dev_text = idStr;
    ok = ok && io.ReadSerNum(serNum) && CheckSerNum(&frame, dev.ser_num, serNum);
    ok = ok && io.ReadStatDev(state);
    if (ok) {
        result.answered = 1;
        result.state = state;
    } else {
        result.error = frame.GetLastErrorText();
    }
    return result;
}

QString CCheckStatDevOp::JournalDetail() const
{
    return QStringLiteral("устройств: %1").arg(m_devResults.size());
}
