#pragma once

#include "operations/recordingsink.h"
#include "storage/messagesink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <vector>

// Helpers of the operation dialog tests.
namespace OpDlgTest {

// The operation tests' message sink, shared with these tests.
using ::CRecordingSink;

// Runs `action` on the UI thread (inside whatever modal loop runs then) as soon as `cond`
// holds; gives up silently after the deadline, which the test's own checks then show.
inline void WhenReady(std::function<bool()> cond, std::function<void()> action, int deadlineMs = 30000)
{
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(deadlineMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, cond, action, deadline] {
        if (cond()) {
            timer->stop();
            timer->deleteLater();
            action();
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(2);
}

// Processes events until `cond` holds or the deadline passes; whether it held.
inline bool SpinUntil(const std::function<bool()>& cond, int deadlineMs = 30000)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace OpDlgTest
