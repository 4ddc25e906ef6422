/*
 * Shows a title and text with an information icon in a frameless tool-tip window placed under its
 * owner widget. The constructor builds a grid with the icon in the top-left cell and the title
 * above the text in the right column. ShowUnder fills the labels, resizes the frame to fit them
 * and moves it to the owner's lower-left corner in screen coordinates.
 */
#include "widgets/balloontip.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

CBalloonTip::CBalloonTip(QWidget* owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_owner(owner)
{
    setObjectName(QStringLiteral("balloonTip"));
    // Shown without activation and with no focus policy, so key presses keep going to the owner
    // while the balloon is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize, iconSize));
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    for (QLabel* label : {m_title, m_text})
        label->setForegroundRole(QPalette::ToolTipText);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 8, 6);
    layout->setHorizontalSpacing(6);
    layout->addWidget(m_icon, 0, 0, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
}

void CBalloonTip::ShowUnder(const QString& title, const QString& text)
{
    m_title->setText(title);
    m_text->setText(text);
    adjustSize();
    move(m_owner->mapToGlobal(QPoint(0, m_owner->height())));
    if (!isVisible())
        show();
}

QString CBalloonTip::Title() const
{
    return m_title->text();
}

QString CBalloonTip::Text() const
{
    return m_text->text();
}

bool CBalloonTip::HasIcon() const
{
    return !m_icon->pixmap().isNull();
}
