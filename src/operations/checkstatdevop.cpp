/*
 * Checks whether each device of the chosen networks answers. DoWork collects every network group,
 * sizes the progress bar by the total device count and hands the networks to CNetworkRunner, which
 * calls CheckNetwork for each one with its context. CheckNetwork opens the network's channel and
 * runs CheckDevice for each device in turn. Per-network results go into slots indexed by network
 * and are merged into m_netResults and m_devResults after Run returns.
 */
#include "operations/checkstatdevop.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "link/channelio.h"
#include "operations/networkline.h"
#include "operations/networkrunner.h"
#include "operations/opresult.h"

#include <optional>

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
    std::vector<const _PARAM_IO_NET_DEVICE_GROUP*> groups;
    QStringList lines;
    // Groups, their line keys and later the result slots share one index, which ctx.Index() gives
    // back inside the worker.
    for (const _PARAM_IO_OBJ& obj : m_objects) {
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks) {
            count += static_cast<int>(group.devices.size());
            groups.push_back(&group);
            lines.append(NetworkLineKey(group.net));
        }
    }
    frame.ShowProgress(true);
    frame.SetProgressRange(0, count);
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);

    // Each network fills slots of its own; they are merged once every worker is done.
    std::vector<std::optional<_RESULT_CHECK_STATUS_NET>> netResults(groups.size());
    std::vector<CCheckStatDevMap> devResults(groups.size());
    CNetworkRunner runner(frame);
    runner.SetParallel(m_parallel);
    runner.SetForwardTexts(true);
    runner.SetObserver(m_observer);
    runner.Run(lines, [&](CNetworkContext& ctx) {
        const auto i = static_cast<size_t>(ctx.Index());
        // The slot is filled before the check, so a network whose worker ran has a result even
        // when its channel could not be made.
        netResults[i].emplace();
        CheckNetwork(ctx, *groups[i], *netResults[i], devResults[i]);
    });
    for (size_t i = 0; i < groups.size(); ++i) {
        // Networks whose worker never ran keep an empty slot and add no network result.
        if (netResults[i])
            m_netResults[groups[i]->net.id_net_dev] = *netResults[i];
        m_devResults.insert(devResults[i].begin(), devResults[i].end());
    }
    frame.PassGate();
    // Cancel is checked after the merge, so results gathered before it are kept.
    if (!frame.IsRunning())
        return OP_RESULT_CANCEL;
    QThread::msleep(m_endPauseMs);
    return OP_RESULT_OK;
}

void CCheckStatDevOp::CheckNetwork(CNetworkContext& ctx, const _PARAM_IO_NET_DEVICE_GROUP& group,
                                   _RESULT_CHECK_STATUS_NET& netResult, CCheckStatDevMap& devResults) const
{
    CParamTaskIO task;
    task.AssignNetwork(group.net);
    std::unique_ptr<CChannelIOBase> conn;
    // A missing channel parameter, or a type the factory does not make, leaves conn null and the
    // network with only an error text.
    if (task.param)
        conn = m_factory(task.param->type_connect, &ctx, &ctx.RunningFlag());
    if (!conn) {
        netResult.error = UnknownChannelText();
        return;
    }
    conn->SetParam(*task.param);
    netResult.opened = conn->Open() ? 1 : 0;
    if (netResult.opened) {
        QThread::msleep(200);
        for (const _PARAM_IO_DEVICE& dev : group.devices) {
            ctx.PassGate();
            // On cancel the remaining devices get no record and no progress step.
            if (!ctx.IsRunning())
                break;
            devResults[dev.id_dev] = CheckDevice(ctx, task, conn.get(), dev);
            ctx.StepOverall();
        }
        conn->Close(true);
    } else {
        // When the channel does not open, each device still gets a no-answer record and a progress
        // step, so the bar reaches its end.
        netResult.error = ctx.GetLastErrorText();
        for (const _PARAM_IO_DEVICE& dev : group.devices) {
            devResults[dev.id_dev] = {GetDevTypeName(dev.type_dev), dev.ser_num, 0, QString(), 0};
            ctx.StepOverall();
        }
    }
}

_RESULT_CHECK_STATUS_DEV CCheckStatDevOp::CheckDevice(CNetworkContext& ctx, CParamTaskIO& task,
                                                      CChannelIOBase* conn, const _PARAM_IO_DEVICE& dev) const
{
    task.SetDevice(dev);
    CDeviceIO_RZK io(&ctx, task, conn, dev.type_dev);
    _RESULT_CHECK_STATUS_DEV result{GetDevTypeName(dev.type_dev), dev.ser_num, 0, QString(), 0};
    // A failing step that leaves no text of its own must not show the previous device's.
    ctx.SetLastErrorText(QString());
    QString idStr;
    QString serNum;
    uint16_t state = 0;
    // Each step runs only if the one before it succeeded; the first failure stops the chain, and
    // its error text is kept.
    bool ok = io.ReadIdStr(idStr) && CheckIdStr(&ctx, dev.type_dev, idStr);
    // The identification text is kept even if the serial number or state read fails afterwards.
    if (ok)
        result.dev_text = idStr;
    ok = ok && io.ReadSerNum(serNum) && CheckSerNum(&ctx, dev.ser_num, serNum);
    ok = ok && io.ReadStatDev(state);
    if (ok) {
        result.answered = 1;
        result.state = state;
    } else {
        result.error = ctx.GetLastErrorText();
    }
    return result;
}

QString CCheckStatDevOp::JournalDetail() const
{
    return QStringLiteral("устройств: %1").arg(m_devResults.size());
}
