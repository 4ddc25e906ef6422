#pragma once

#include "storage/messagesink.h"

#include <QMessageBox>

#include <functional>

class QWidget;

// Message boxes of the window program. Tests answer them through the hook instead of a modal
// loop: when a hook is set, it receives each box and returns the button the "user" pressed.
class CGuiMessageSink : public IMessageSink
{
public:
    struct Box
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        QString caption;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    };
    using Hook = std::function<QMessageBox::StandardButton(const Box&)>;

    explicit CGuiMessageSink(QWidget* parent = nullptr) : m_parent(parent) {}

    void ShowError(const QString& text, const QString& caption) override;
    void ShowInfo(const QString& text, const QString& caption) override;
    void ShowWarning(const QString& text, const QString& caption);
    // A question with Yes and No; true when the answer is Yes.
    bool AskYesNo(const QString& text, const QString& caption);
    QMessageBox::StandardButton Show(const Box& box);

    void SetParent(QWidget* parent) { m_parent = parent; }
    void SetHook(Hook hook) { m_hook = std::move(hook); }

private:
    QWidget* m_parent = nullptr;
    Hook m_hook;
};
