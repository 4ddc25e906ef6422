#pragma once

#include "storage/messagesink.h"

#include <QString>

#include <functional>
#include <vector>

// A message sink that keeps what it was asked to show.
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
    // Runs while the message is "on screen", before it is recorded.
    std::function<void()> onShow;

private:
    void Record(const QString& text, const QString& caption, bool error)
    {
        if (onShow)
            onShow();
        messages.push_back({text, caption, error});
    }
};
