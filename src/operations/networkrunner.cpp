/*
 * Runs one piece of work per network on worker threads. Networks sharing a line key form one lane
 * worked in order, and separate lanes run at the same time; with parallel running off, a single
 * lane holds every network. Each network gets a context that forwards the gate, progress and texts
 * to the shared operation frame and the observer. Run blocks until every lane has ended, and it
 * clears the workers' flags when the operation is cancelled.
 */
#include "operations/networkrunner.h"

#include "operations/operationframe.h"

#include <QSettings>
#include <QThread>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

CNetworkContext::CNetworkContext(COperationFrame& frame, int index, INetworkRunObserver* observer,
                                 bool forwardTexts)
    : m_frame(frame), m_index(index), m_observer(observer), m_forwardTexts(forwardTexts)
{
}

bool CNetworkContext::PassGate()
{
    return m_frame.PassGate();
}

void CNetworkContext::StepOverall()
{
    m_frame.StepProgress();
}

void CNetworkContext::OnOperationText(const QString& text)
{
    // Texts reach the frame only when forwarding is on, while the observer gets them either way,
    // keyed by the network's index.
    if (m_forwardTexts)
        m_frame.SetOperationText(text);
    if (m_observer)
        m_observer->OnNetworkText(m_index, text);
}

void CNetworkContext::OnDetailText(const QString& text)
{
    if (m_forwardTexts)
        m_frame.SetDetailText(text);
    if (m_observer)
        m_observer->OnNetworkDetail(m_index, text);
}

std::vector<std::vector<int>> CNetworkRunner::GroupByLine(const QStringList& lines)
{
    std::vector<std::vector<int>> groups;
    std::map<QString, size_t> groupOfLine;
    for (int i = 0; i < lines.size(); ++i) {
        // An empty key stands for no line, so such a network gets a lane of its own.
        if (lines[i].isEmpty()) {
            groups.push_back({i});
            continue;
        }
        // Example: the keys COM3, COM4, COM3 and "" give the lanes {0,2}, {1} and {3}, in order of
        // first appearance.
        const auto [it, added] = groupOfLine.emplace(lines[i], groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

void CNetworkRunner::Run(const QStringList& lines, const Work& work)
{
    std::vector<std::unique_ptr<CNetworkContext>> contexts;
    for (int i = 0; i < lines.size(); ++i)
        contexts.push_back(std::make_unique<CNetworkContext>(m_frame, i, m_observer, m_forwardTexts));

    std::vector<std::vector<int>> lanes;
    if (m_parallel) {
        lanes = GroupByLine(lines);
    } else if (!lines.isEmpty()) {
        lanes.emplace_back();
        for (int i = 0; i < lines.size(); ++i)
            lanes.back().push_back(i);
    }

    std::mutex mutex;
    std::condition_variable laneDone;
    size_t lanesLeft = lanes.size();
    std::vector<std::unique_ptr<QThread>> workers;
    for (const std::vector<int>& lane : lanes) {
        // The lane is captured by value. The references to everything else stay valid because Run
        // waits for every worker before it returns.
        workers.emplace_back(QThread::create([&, lane] {
            for (int index : lane) {
                CNetworkContext& ctx = *contexts[static_cast<size_t>(index)];
                // A cancelled run stops the lane before its next network. Later networks never
                // start and get no start or finish call.
                ctx.PassGate();
                if (!ctx.IsRunning())
                    break;
                if (m_observer)
                    m_observer->OnNetworkStarted(index);
                work(ctx);
                if (m_observer)
                    m_observer->OnNetworkFinished(index);
            }
            std::lock_guard lock(mutex);
            --lanesLeft;
            laneDone.notify_all();
        }));
        workers.back()->start();
    }

    // The workers' own flags follow the operation's: a Cancel clears them all, which also
    // wakes every worker blocked on its line.
    bool cancelled = false;
    {
        std::unique_lock lock(mutex);
        while (lanesLeft > 0) {
            // The 10 ms timed wait lets this thread notice a Cancel even while no lane finishes.
            laneDone.wait_for(lock, std::chrono::milliseconds(10));
            if (!cancelled && !m_frame.IsRunning()) {
                cancelled = true;
                for (auto& ctx : contexts)
                    ctx->RunningFlag() = 0;
            }
        }
    }
    for (auto& worker : workers)
        worker->wait();
}

bool ParallelNetworksSetting(const QSettings& settings)
{
    return settings.value(QStringLiteral("Options/ParallelNetworks"), 1).toInt() != 0;
}
