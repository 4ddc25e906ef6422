#pragma once

#include <QFrame>

class QLabel;

// A balloon under a widget: the information icon, a bold title and lines of text. It is a
// window of its own that takes no focus and stays while its owner keeps it (unlike a tooltip,
// which the next key hides), so it follows typing at any pace.
class CBalloonTip : public QFrame
{
    Q_OBJECT
public:
    explicit CBalloonTip(QWidget* owner);

    // Shows the title and text under the owner's bottom-left corner (moving it when open).
    void ShowUnder(const QString& title, const QString& text);
    QString Title() const;
    QString Text() const;
    bool HasIcon() const;

private:
    QWidget* m_owner;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
};
