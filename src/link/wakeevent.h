#pragma once

// An event descriptor a blocked wait can include in its poll(): Signal makes it readable
// until Drain. Used to wake a worker waiting on a line when its operation is cancelled.
// Signal may be called from any thread; Drain by the waiting thread.
class CWakeEvent
{
public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    // -1 when the system gave no descriptor; waits then look at their flags in short steps.
    int Fd() const { return m_fd; }
    void Signal() const;
    void Drain() const;

private:
    int m_fd = -1;
};
