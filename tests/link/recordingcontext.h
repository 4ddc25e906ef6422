/*
 * Records every error and operation text in order for later checks. A mutex guards both lists,
 * because texts can arrive from a worker thread while the test reads them.
 */
#pragma once

#include "link/operationcontext.h"

#include <QString>
#include <QStringList>

#include <mutex>

// An operation context that keeps every text it was given, in order.
class RecordingContext : public COperationContext
{
public:
    QStringList Errors() const
    {
        // Returns a copy taken under the lock, never a view into the live list.
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    QStringList Operations() const
    {
        std::lock_guard lock(m_mutex);
        return m_operations;
    }

protected:
    void OnLastErrorText(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_errors << text;
    }
    void OnOperationText(const QString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_operations << text;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_errors;
    QStringList m_operations;
};
