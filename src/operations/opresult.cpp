#include "operations/opresult.h"

#include "operations/messagesink.h"

QString GetErrorCaption()
{
    return QStringLiteral("Ошибка");
}

QString GetMessageCaption()
{
    return QStringLiteral("Сообщение");
}

bool ShowOpResult(const QString& errorText, CMessageSink* sink, int resultCode)
{
    if (resultCode == OP_RESULT_OK)
        return true;
    if (!sink)
        return false;
    switch (resultCode) {
    case OP_RESULT_CANCEL:
        sink->ShowMessage(QStringLiteral("Прервано пользователем !"), GetMessageCaption(),
                          EMessageIcon::Information);
        break;
    case OP_RESULT_FAILED:
        sink->ShowMessage(errorText.isEmpty() ? QStringLiteral("Ошибка обмена!") : errorText,
                          GetErrorCaption(), EMessageIcon::Error);
        break;
    default:
        sink->ShowMessage(QStringLiteral("Неизвестный код результата !"), GetErrorCaption(),
                          EMessageIcon::Error);
        break;
    }
    return false;
}
