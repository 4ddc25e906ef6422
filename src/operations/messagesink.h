#pragma once

#include <QString>

// The icon a message is shown with.
enum class EMessageIcon : int
{
    Information,
    Error,
    Warning,
    Stop,
};

// Where operations and commands put the messages a user must read: message boxes in the
// GUI, stderr in the command-line tool, a recorder in tests. Called on the thread that
// runs the front end (never on a worker thread).
class CMessageSink
{
public:
    virtual ~CMessageSink() = default;
    virtual void ShowMessage(const QString& text, const QString& caption, EMessageIcon icon) = 0;
};
