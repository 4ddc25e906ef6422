#pragma once

#include "storage/messagesink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <vector>

// Helpers of the operation dialog tests.
namespace OpDlgTest {

// A message sink that keeps what it was asked to show; `onShow` runs while the box is "up".
class CRecordingSink : public IMessageSink
{
public:
    struct SMessage
    {
        QString text;
        QString caption;
        bool error;
    };
    void ShowError(const QString& text, const QString& caption) override { Record(text, caption, true); }
    void ShowInfo(const QString& text, const QString& caption) override { Record(text, caption, false); }

    std::vector<SMessage> messages;
    std::function<void()> onShow;

private:
    void Record(const QString& text, const QString& caption, bool error)
    {
        if (onShow)
            onShow();
        messages.push_back({text, caption, error});
    }
};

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
