/*
 * Tells the user how an operation ended: nothing for OP_RESULT_OK, an info message for a cancel,
 * the error text (or a default text when it is empty) for a failure, and a generic error for any
 * other code.
 */
#include "operations/opresult.h"

#include "storage/messagesink.h"

QString GetErrorCaption()
{
    return QStringLiteral("Ошибка");
}

QString GetMessageCaption()
{
    return QStringLiteral("Сообщение");
}

bool ShowOpResult(const QString& errorText, IMessageSink* sink, int resultCode)
{
    if (resultCode == OP_RESULT_OK)
        return true;
    // Without a sink the result is still false, so the return value reports success and not
    // whether something was shown.
    if (!sink)
        return false;
    switch (resultCode) {
    case OP_RESULT_CANCEL:
        sink->ShowInfo(QStringLiteral("Прервано пользователем !"), GetMessageCaption());
        break;
    case OP_RESULT_FAILED:
        sink->ShowError(errorText.isEmpty() ? QStringLiteral("Ошибка обмена!") : errorText, GetErrorCaption());
        break;
    default:
        sink->ShowError(QStringLiteral("Неизвестный код результата !"), GetErrorCaption());
        break;
    }
    return false;
}
