#pragma once

#include "link/wakeevent.h"

#include <QString>

#include <atomic>
#include <mutex>

// The running flag of an operation: nonzero while it may go on. Clearing it by assignment
// (as Cancel does) also signals its wake event, so a worker blocked in a link wait returns
// at once instead of at the end of its timeout.
class CRunningFlag : public std::atomic<int>
{
public:
    explicit CRunningFlag(int value) : std::atomic<int>(value) {}
    CRunningFlag& operator=(int value)
    {
        store(value);
        if (value == 0)
            m_wake.Signal();
        return *this;
    }
    const CWakeEvent& WakeEvent() const { return m_wake; }

private:
    CWakeEvent m_wake;
};

// The running operation as the link and protocol layers see it: step texts, the last
// error, progress and the two flags that Cancel and the modem's dialling work with.
//
// Every text and progress call is dropped while the running flag is clear, so a worker
// never waits on a front end after Cancel; the last error text can still be read then.
// Front ends (GUI progress dialog, terminal printer, test recorder) override the On*
// hooks, which are called on the calling (worker) thread.
class COperationContext
{
public:
    COperationContext() = default;
    virtual ~COperationContext() = default;
    COperationContext(const COperationContext&) = delete;
    COperationContext& operator=(const COperationContext&) = delete;

    void SetOperationText(const QString& text);
    QString GetOperationText() const;
    void SetDetailNumber(unsigned number);
    void SetDetailText(const QString& text);
    QString GetDetailText() const;
    void SetLastErrorText(const QString& text);
    QString GetLastErrorText() const;

    void ShowProgress(bool show);
    void SetProgressRange(int low, int high);
    void SetProgressPos(int pos);
    void SetProgressStep(int step);
    void StepProgress();
    int GetProgressPos() const;

    // Nonzero while the operation may go on; cleared by Cancel.
    CRunningFlag& RunningFlag() { return m_running; }
    // Nonzero while Cancel must be ignored (modem dialling and hang-up).
    std::atomic<int>& BusyFlag() { return m_busy; }
    bool IsRunning() const { return m_running.load() != 0; }
    // Worker side, before each exchange with a device: a front end may hold the worker here
    // while it asks the user something. True when it was held.
    virtual bool PassGate() { return false; }

protected:
    virtual void OnOperationText(const QString& /*text*/) {}
    virtual void OnDetailText(const QString& /*text*/) {}
    virtual void OnLastErrorText(const QString& /*text*/) {}
    virtual void OnShowProgress(bool /*show*/) {}
    virtual void OnProgressRange(int /*low*/, int /*high*/) {}
    virtual void OnProgressPos(int /*pos*/) {}

private:
    mutable std::mutex m_mutex;
    QString m_operationText;
    QString m_detailText;
    QString m_lastError;
    int m_progressLow = 0;
    int m_progressHigh = 100;
    int m_progressPos = 0;
    int m_progressStep = 10;
    CRunningFlag m_running{1};
    std::atomic<int> m_busy{0};
};
