#pragma once

#include <QString>

class IMessageSink;

// The codes an operation ends with.
enum EOpResult : int
{
    OP_RESULT_OK = 1,
    OP_RESULT_CANCEL = 2,
    OP_RESULT_FAILED = 1281,
};

// Captions of the two kinds of message.
QString GetErrorCaption();    // "Ошибка"
QString GetMessageCaption();  // "Сообщение"

// Tells the user how an operation ended unless it succeeded; true only for success.
// The sink may be null, then nothing is shown.
bool ShowOpResult(const QString& errorText, IMessageSink* sink, int resultCode);
