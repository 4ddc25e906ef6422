/*
 * Tests the connection of one network. DoWork opens the network's line once through the channel
 * factory, then PingDevice asks each device for its identification kPingRequests times and, when
 * the model matches, for its serial number, which gives one SPingDevResult per device. The
 * verdict, the slowness check and the suggested timeout are computed afterwards from m_results and
 * the network's answer timeout, so they mean something only once DoWork has run. m_group is held
 * by reference and must outlive the operation.
 */
#include "operations/pingnetop.h"

#include "device/modeltable.h"
#include "link/channelio.h"
#include "operations/linesettings.h"
#include "operations/netprobe.h"
#include "operations/opresult.h"

#include <QThread>

#include <algorithm>

CPingNetOp::CPingNetOp(const _PARAM_IO_NET_DEVICE_GROUP& group) : m_group(group), m_factory(CreateChannelIO) {}

QString CPingNetOp::GetCaption() const
{
    return QStringLiteral("Проверка связи");
}

int CPingNetOp::DoWork(COperationFrame& frame)
{
    // Results are cleared so that a second run starts afresh.
    m_results.clear();
    CParamTaskIO task;
    task.AssignNetwork(m_group.net);
    std::unique_ptr<CChannelIOBase> conn;
    if (task.param)
        conn = m_factory(task.param->type_connect, &frame, &frame.RunningFlag());
    // Missing parameters or no channel for the connection kind is the only case that fails the
    // operation.
    if (!conn) {
        m_openError = UnknownChannelText();
        frame.SetLastErrorText(m_openError);
        return OP_RESULT_FAILED;
    }
    frame.ShowProgress(true);
    frame.SetProgressRange(0, static_cast<int>(m_group.devices.size()));
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);
    conn->SetParam(*task.param);
    // The error text is cleared before Open, so the text read after a failure is Open's own.
    frame.SetLastErrorText(QString());
    m_opened = conn->Open() != 0;
    if (!m_opened) {
        // The verdict tells it; the test itself has run.
        m_openError = frame.GetLastErrorText();
        frame.SetLastErrorText(QString());
        // A line that will not open is reported through m_opened and m_openError in the verdict,
        // not as a failure: the operation ends OK unless it was cancelled.
        return frame.IsRunning() ? OP_RESULT_OK : OP_RESULT_CANCEL;
    }
    QThread::msleep(200);
    // The gate is passed and the run flag checked before each device; a cancellation leaves
    // m_results shorter than the device list.
    for (const _PARAM_IO_DEVICE& dev : m_group.devices) {
        frame.PassGate();
        if (!frame.IsRunning())
            break;
        frame.SetDetailText(QStringLiteral("%1, адрес %2, № %3").arg(GetDevTypeName(dev.type_dev)).arg(dev.num_net).arg(dev.ser_num));
        m_results.push_back(PingDevice(frame, task, conn.get(), dev));
        frame.StepProgress();
    }
    conn->Close(true);
    return frame.IsRunning() ? OP_RESULT_OK : OP_RESULT_CANCEL;
}

SPingDevResult CPingNetOp::PingDevice(COperationFrame& frame, CParamTaskIO& task, CChannelIOBase* conn,
                                      const _PARAM_IO_DEVICE& dev)
{
    task.SetDevice(dev);
    SPingDevResult result;
    result.dev = dev;
    CNetProbe probe(&frame, conn);
    double sum = 0;
    for (int i = 0; i < kPingRequests && frame.IsRunning(); ++i) {
        const SProbeReply reply = probe.ReadId(task);
        // An unanswered request keeps its error as the last one and does not count toward the
        // times.
        if (!reply.answered) {
            result.error = reply.error;
            continue;
        }
        // The first answer sets minMs directly because it starts at 0. Replies of 40 ms, 25 ms and
        // one unanswered give min 25, max 40 and mean 32.5 over 2 answers.
        result.minMs = result.answers == 0 ? reply.replyMs : std::min(result.minMs, reply.replyMs);
        result.maxMs = std::max(result.maxMs, reply.replyMs);
        sum += reply.replyMs;
        ++result.answers;
        result.idStr = reply.idStr;
        result.model = reply.model;
    }
    // A device that never answered keeps both match flags false and all times 0.
    if (result.answers == 0)
        return result;
    result.meanMs = sum / result.answers;
    // The model is judged from the last identification string. The serial number is read only when
    // the model matches and the run was not cancelled, and it is compared without regard to case.
    result.modelMatches = DevTypeOfIdStr(result.idStr) == dev.type_dev;
    if (result.modelMatches && frame.IsRunning()) {
        result.serialMatches = probe.ReadSerNum(task, dev.type_dev, result.serNum)
                               && QString::compare(result.serNum, dev.ser_num, Qt::CaseInsensitive) == 0;
    }
    return result;
}

double CPingNetOp::SlowestReplyMs() const
{
    double slowest = 0;
    for (const SPingDevResult& r : m_results)
        if (r.answers > 0)
            slowest = std::max(slowest, r.maxMs);
    return slowest;
}

QString CPingNetOp::VerdictText() const
{
    if (!m_opened)
        return QStringLiteral("Соединение не установлено: %1").arg(m_openError);
    const int total = static_cast<int>(m_group.devices.size());
    if (total == 0)
        return QStringLiteral("В сети нет приборов.");
    int answered = 0;
    int mismatched = 0;
    for (const SPingDevResult& r : m_results) {
        answered += r.answers > 0 ? 1 : 0;
        // Only devices that answered can count as mismatched; a matching model with a different
        // serial counts too, since serialMatches stays false unless both checks pass.
        mismatched += r.answers > 0 && !(r.modelMatches && r.serialMatches) ? 1 : 0;
    }
    QString text;
    if (answered == total)
        text = QStringLiteral("Связь в порядке: ответили все приборы сети (%1 из %2).").arg(answered).arg(total);
    else if (answered == 0)
        text = QStringLiteral("Ни один прибор сети не ответил (0 из %1).").arg(total);
    else
        text = QStringLiteral("Ответили не все приборы сети: %1 из %2.").arg(answered).arg(total);
    if (mismatched > 0)
        text += QStringLiteral(" Тип или серийный номер не совпали у приборов: %1.").arg(mismatched);
    return text;
}

bool CPingNetOp::RepliesAreSlow() const
{
    const uint32_t timeout = NetAnswerTimeout(m_group.net);
    // A timeout of 0 is never slow. A slowest reply of 600 ms against a timeout of 1000 ms gives
    // 1200 > 1000, so replies are slow.
    return timeout > 0 && SlowestReplyMs() * 2 > timeout;
}

uint32_t CPingNetOp::SuggestedTimeout() const
{
    const double slowest = SlowestReplyMs();
    // With no answers the suggestion is 0 rather than a value from SuggestAnswerTimeout.
    return slowest > 0 ? SuggestAnswerTimeout(slowest) : 0;
}

QString CPingNetOp::SuggestionText() const
{
    if (!RepliesAreSlow())
        return QString();
    return QStringLiteral("Ответы медленные: самый долгий %1 мс при времени ожидания ответа %2 мс. "
                          "Рекомендуемое время ожидания ответа: %3 мс.")
        .arg(qRound(SlowestReplyMs()))
        .arg(NetAnswerTimeout(m_group.net))
        .arg(SuggestedTimeout());
}
