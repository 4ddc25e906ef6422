#pragma once

#include "link/operationcontext.h"

#include <QString>
#include <QStringList>

#include <functional>

class COperationFrame;
class QSettings;

// What a front end learns of each network while a runner works it; called on that
// network's worker thread, so an implementation hands the texts on by queued calls.
class INetworkRunObserver
{
public:
    virtual ~INetworkRunObserver() = default;
    virtual void OnNetworkStarted(int /*index*/) {}
    virtual void OnNetworkText(int /*index*/, const QString& /*operationText*/) {}
    virtual void OnNetworkDetail(int /*index*/, const QString& /*detailText*/) {}
    virtual void OnNetworkFinished(int /*index*/) {}
};

// The context one network is worked in: its own texts, last error and running flag (cleared
// when the operation is cancelled), the operation's gate, and a step of the operation's
// overall progress.
class CNetworkContext : public COperationContext
{
public:
    CNetworkContext(COperationFrame& frame, int index, INetworkRunObserver* observer, bool forwardTexts);

    int Index() const { return m_index; }
    // Waits while a refused Cancel of the operation is being reported.
    bool PassGate();
    // One step of the operation's progress bar.
    void StepOverall();

protected:
    void OnOperationText(const QString& text) override;
    void OnDetailText(const QString& text) override;

private:
    COperationFrame& m_frame;
    int m_index;
    INetworkRunObserver* m_observer;
    bool m_forwardTexts;
};

// Works a list of networks for one operation. Networks that share a line (NetworkLineKey)
// are worked one after another on one worker; different lines side by side, each on a worker
// of its own, when parallel; one worker takes every network in list order otherwise. Cancel
// of the operation reaches every network's running flag, so each stops at its next exchange.
// Run returns when every worker is done.
class CNetworkRunner
{
public:
    using Work = std::function<void(CNetworkContext& ctx)>;

    explicit CNetworkRunner(COperationFrame& frame) : m_frame(frame) {}

    void SetParallel(bool parallel) { m_parallel = parallel; }
    void SetObserver(INetworkRunObserver* observer) { m_observer = observer; }
    // Hands every network's operation and detail texts to the operation's own window too.
    void SetForwardTexts(bool forward) { m_forwardTexts = forward; }

    // lines[i] is the line of network i; work is called once per network that was started.
    void Run(const QStringList& lines, const Work& work);

    // The networks grouped by line, each group in list order, groups by their first network;
    // a network without a line is a group of its own.
    static std::vector<std::vector<int>> GroupByLine(const QStringList& lines);

private:
    COperationFrame& m_frame;
    INetworkRunObserver* m_observer = nullptr;
    bool m_parallel = true;
    bool m_forwardTexts = false;
};

// The setting "Options/ParallelNetworks": 1 (the default) works networks side by side, 0 one
// at a time.
bool ParallelNetworksSetting(const QSettings& settings);
