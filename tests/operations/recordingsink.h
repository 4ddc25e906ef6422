#pragma once

#include "operations/messagesink.h"

#include <QString>

#include <functional>
#include <vector>

// A message sink that keeps what it was asked to show.
class CRecordingSink : public CMessageSink
{
public:
    struct SMessage
    {
        QString text;
        QString caption;
        EMessageIcon icon;
    };

    void ShowMessage(const QString& text, const QString& caption, EMessageIcon icon) override
    {
        if (onShow)
            onShow();
        messages.push_back({text, caption, icon});
    }

    std::vector<SMessage> messages;
    // Runs while the message is "on screen", before it is recorded.
    std::function<void()> onShow;
};
