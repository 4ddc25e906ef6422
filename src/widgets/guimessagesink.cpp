/*
 * Wraps each message kind into a Box and sends it through Show, which hands it to the test hook
 * when one is set and otherwise runs a modal QMessageBox over the parent.
 */
#include "widgets/guimessagesink.h"

void CGuiMessageSink::ShowError(const QString& text, const QString& caption)
{
    // Error and information boxes get a default caption when none is given; warnings and questions
    // keep the caption as passed.
    Show({QMessageBox::Critical, text, caption.isEmpty() ? QStringLiteral("Ошибка") : caption, QMessageBox::Ok});
}

void CGuiMessageSink::ShowInfo(const QString& text, const QString& caption)
{
    Show({QMessageBox::Information, text, caption.isEmpty() ? QStringLiteral("Сообщение") : caption,
          QMessageBox::Ok});
}

void CGuiMessageSink::ShowWarning(const QString& text, const QString& caption)
{
    Show({QMessageBox::Warning, text, caption, QMessageBox::Ok});
}

bool CGuiMessageSink::AskYesNo(const QString& text, const QString& caption)
{
    return Show({QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

QMessageBox::StandardButton CGuiMessageSink::Show(const Box& box)
{
    if (m_hook)
        return m_hook(box);
    QMessageBox message(box.icon, box.caption, box.text, box.buttons, m_parent);
    return static_cast<QMessageBox::StandardButton>(message.exec());
}
