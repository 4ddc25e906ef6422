#pragma once

#include <QString>

// Where the core's messages to the user go: the GUI turns them into message boxes, the CLI
// into lines on stderr, tests into a list they can inspect.
class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    // A failure: caption "Ошибка", error icon.
    virtual void ShowError(const QString& text, const QString& caption) = 0;
    // A notice: caption "Сообщение", information icon.
    virtual void ShowInfo(const QString& text, const QString& caption) = 0;
};
