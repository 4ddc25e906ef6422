/*
 * Stores the operation's texts and progress under one mutex and forwards each change to the front
 * end's On* hook. Each setter returns at once when the running flag is clear, updates its field
 * under the lock, then calls the hook after the lock is released, so a hook may call the getters
 * without blocking on the non-recursive mutex.
 */
#include "link/operationcontext.h"

void COperationContext::SetOperationText(const QString& text)
{
    if (!IsRunning())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_operationText = text;
    }
    OnOperationText(text);
}

QString COperationContext::GetOperationText() const
{
    std::lock_guard lock(m_mutex);
    return m_operationText;
}

void COperationContext::SetDetailNumber(unsigned number)
{
    // The number is shown in decimal through the detail text path.
    SetDetailText(QString::number(number));
}

void COperationContext::SetDetailText(const QString& text)
{
    if (!IsRunning())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_detailText = text;
    }
    OnDetailText(text);
}

QString COperationContext::GetDetailText() const
{
    std::lock_guard lock(m_mutex);
    return m_detailText;
}

void COperationContext::SetLastErrorText(const QString& text)
{
    if (!IsRunning())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_lastError = text;
    }
    OnLastErrorText(text);
}

QString COperationContext::GetLastErrorText() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void COperationContext::ShowProgress(bool show)
{
    if (IsRunning())
        OnShowProgress(show);
}

void COperationContext::SetProgressRange(int low, int high)
{
    if (!IsRunning())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_progressLow = low;
        m_progressHigh = high;
    }
    OnProgressRange(low, high);
}

void COperationContext::SetProgressPos(int pos)
{
    if (!IsRunning())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_progressPos = pos;
    }
    OnProgressPos(pos);
}

void COperationContext::SetProgressStep(int step)
{
    if (!IsRunning())
        return;
    std::lock_guard lock(m_mutex);
    // The step is only stored, with no hook call; it is used by the next StepProgress.
    m_progressStep = step;
}

void COperationContext::StepProgress()
{
    if (!IsRunning())
        return;
    int pos = 0;
    {
        std::lock_guard lock(m_mutex);
        m_progressPos += m_progressStep;
        // The bar wraps to its start like a native progress control does.
        if (m_progressPos > m_progressHigh)
            m_progressPos = m_progressLow + (m_progressPos - m_progressHigh);
        // The position is copied under the lock so the hook gets this step's value even if another
        // thread moves it.
        pos = m_progressPos;
    }
    OnProgressPos(pos);
}

int COperationContext::GetProgressPos() const
{
    std::lock_guard lock(m_mutex);
    return m_progressPos;
}
