/*
 * Keeps a small drop-down button at the right end of the MDI area's tab bar that lists the open
 * subwindows. The menu is rebuilt each time it is about to show. The button is repositioned when a
 * subwindow is activated, and, through an event filter on the area, when the area resizes, gains
 * or loses a child, or asks for layout.
 */
#include "shell/mdidocumentmenu.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

CMdiDocumentMenu::CMdiDocumentMenu(QMdiArea* area)
    : QObject(area), m_area(area), m_button(new QToolButton(area)), m_menu(new QMenu(m_button))
{
    m_button->setObjectName(QStringLiteral("mdiDocumentMenu"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setToolTip(QStringLiteral("Открытые окна"));
    m_button->setMenu(m_menu);
    m_button->hide();
    connect(m_menu, &QMenu::aboutToShow, this, &CMdiDocumentMenu::Fill);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { Place(); });
    area->installEventFilter(this);
}

void CMdiDocumentMenu::Fill()
{
    // Each rebuild clears the old actions, so windows closed since the last show are not listed.
    m_menu->clear();
    QMdiSubWindow* active = m_area->activeSubWindow();
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        QAction* item = m_menu->addAction(window->windowTitle());
        item->setCheckable(true);
        item->setChecked(window == active);
        // Each entry captures its window pointer. Because entries are rebuilt before every show,
        // they only point at windows present when the menu opened.
        connect(item, &QAction::triggered, m_area, [area = m_area, window] { area->setActiveSubWindow(window); });
    }
}

bool CMdiDocumentMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded
                              || event->type() == QEvent::ChildRemoved || event->type() == QEvent::LayoutRequest))
        Place();
    // The filter only watches and never consumes an event.
    return QObject::eventFilter(watched, event);
}

void CMdiDocumentMenu::Place()
{
    // A tab bar exists only in tabbed view mode. Without one, or without any subwindow, the button
    // is hidden.
    QTabBar* tabs = m_area->findChild<QTabBar*>();
    const bool any = !m_area->subWindowList().isEmpty();
    m_button->setVisible(any && tabs);
    if (!any || !tabs)
        return;
    // Example: a 22-pixel tab bar in a 600-pixel-wide area gives a 22x22 button at x=578, and the
    // tab bar is capped at 578 pixels.
    const int side = qMax(16, tabs->height());
    m_button->setFixedSize(side, side);
    m_button->move(m_area->width() - side, tabs->y());
    m_button->raise();
    // The tab row ends where the button begins, so the last tab's close button stays free.
    tabs->setMaximumWidth(qMax(0, m_area->width() - side));
}
