/*
 * Scans a range of addresses on one network for devices that answer an identification probe.
 * DoWork goes through the line settings in the order ScanSettingsOrder gives and opens a channel
 * for each through the factory. ScanRange then probes every address and stores each answer with
 * the setting it came in. The first setting with any answer ends the sweep. The found devices and
 * the counts stay readable after DoWork, which resets them when it starts.
 */
#include "operations/scannetop.h"

#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "operations/netprobe.h"
#include "operations/opresult.h"

#include <QThread>

#include <algorithm>

CScanNetOp::CScanNetOp(const _PARAM_NET_DEV& net, const SScanRequest& request)
    : m_net(net), m_request(request), m_factory(CreateChannelIO)
{
    // Keeps the range inside 1..247, with to never below from: from 0 and to 300 become 1..247,
    // while from 200 and to 100 become the single address 200.
    m_request.from = std::clamp(m_request.from, 1, 247);
    m_request.to = std::clamp(m_request.to, m_request.from, 247);
    // The probe timeout goes into the stored copy of the network, so every line opened later uses
    // it; 0 keeps the network's own timeout.
    if (m_request.probeMs > 0)
        SetNetAnswerTimeout(m_net, m_request.probeMs);
}

QString CScanNetOp::GetCaption() const
{
    return QStringLiteral("Поиск приборов");
}

bool CScanNetOp::FoundOtherSettings() const
{
    const SLineSettings own = NetLineSettings(m_net);
    return std::any_of(m_found.begin(), m_found.end(), [&own](const SFoundDevice& d) { return !(d.settings == own); });
}

double SlowestReplyMs(const std::vector<SFoundDevice>& found)
{
    double slowest = 0;
    for (const SFoundDevice& d : found)
        slowest = std::max(slowest, d.replyMs);
    return slowest;
}

double CScanNetOp::SlowestReplyMs() const
{
    return ::SlowestReplyMs(m_found);
}

std::unique_ptr<CChannelIOBase> CScanNetOp::OpenLine(COperationFrame& frame, const SLineSettings& settings,
                                                     CParamTaskIO& task)
{
    // Works on a copy, so m_net keeps the network's own line settings for FoundOtherSettings and
    // for the later settings of the sweep.
    _PARAM_NET_DEV net = m_net;
    SetNetLineSettings(net, settings);
    task.AssignNetwork(net);
    task.cnt_rep = 0;
    std::unique_ptr<CChannelIOBase> conn;
    if (task.param)
        conn = m_factory(task.param->type_connect, &frame, &frame.RunningFlag());
    if (!conn) {
        frame.SetLastErrorText(UnknownChannelText());
        return nullptr;
    }
    conn->SetParam(*task.param);
    frame.SetLastErrorText(QString());
    if (!conn->Open())
        return nullptr;
    QThread::msleep(200);
    return conn;
}

bool CScanNetOp::ScanRange(COperationFrame& frame, CChannelIOBase* conn, CParamTaskIO& task,
                           const SLineSettings& settings)
{
    CNetProbe probe(&frame, conn);
    const QString settingsText = LineSettingsText(settings);
    bool any = false;
    for (int address = m_request.from; address <= m_request.to; ++address) {
        // The run state is checked before and after each probe; a cancel returns what this setting
        // has found so far, and those devices stay in m_found.
        frame.PassGate();
        if (!frame.IsRunning())
            return any;
        task.num_net = static_cast<uint8_t>(address);
        const SProbeReply reply = probe.Identify(task);
        // Every probe is counted and steps the progress, answered or not, so a finished setting
        // moves the bar by the whole span.
        ++m_probes;
        frame.StepProgress();
        if (!frame.IsRunning())
            return any;
        if (!reply.answered) {
            frame.SetDetailText(QStringLiteral("%1 · адрес %2: нет ответа").arg(settingsText).arg(address));
            continue;
        }
        m_found.push_back({address, reply.type_dev, reply.model, reply.serNum, reply.idStr, reply.replyMs, settings});
        frame.SetDetailText(QStringLiteral("%1 · адрес %2: %3 № %4, %5 мс")
                                .arg(settingsText)
                                .arg(address)
                                .arg(reply.model, reply.serNum)
                                .arg(qRound(reply.replyMs)));
        any = true;
    }
    return any;
}

int CScanNetOp::DoWork(COperationFrame& frame)
{
    m_found.clear();
    m_settingsTried = 0;
    m_probes = 0;
    const std::vector<SLineSettings> order = ScanSettingsOrder(m_net, m_request.sweep);
    const int span = m_request.to - m_request.from + 1;
    frame.ShowProgress(true);
    // The bar covers every address of every setting: addresses 1..10 with three settings give
    // 0..30, and after two silent settings it stands at 20.
    frame.SetProgressRange(0, span * static_cast<int>(order.size()));
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);
    for (size_t i = 0; i < order.size(); ++i) {
        frame.PassGate();
        if (!frame.IsRunning())
            return OP_RESULT_CANCEL;
        const SLineSettings& settings = order[i];
        CParamTaskIO task;
        std::unique_ptr<CChannelIOBase> conn = OpenLine(frame, settings, task);
        if (!conn)
            return frame.IsRunning() ? OP_RESULT_FAILED : OP_RESULT_CANCEL;
        ++m_settingsTried;
        frame.SetOperationText(QStringLiteral("Поиск приборов: %1").arg(LineSettingsText(settings)));
        // The first setting a device answers in is the line's: the sweep ends with it.
        const bool answered = ScanRange(frame, conn.get(), task, settings);
        // The line is closed before the cancel check, so it is released on every path once it has
        // been opened.
        conn->Close(true);
        if (!frame.IsRunning())
            return OP_RESULT_CANCEL;
        if (answered) {
            frame.SetProgressPos(span * static_cast<int>(order.size()));
            break;
        }
        frame.SetProgressPos(span * static_cast<int>(i + 1));
    }
    return OP_RESULT_OK;
}
