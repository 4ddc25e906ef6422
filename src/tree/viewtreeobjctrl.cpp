/*
 * Turns the tree's mouse and key input into the pane's signals and adds tooltips for item text
 * that is cut off. A double click queues OpenRequested and still passes the event to the base
 * view. A context-menu request carries the item, the global position and whether it came from the
 * keyboard. Plain Enter, F2 and Delete on a current item become signals and go no further. Tooltip
 * events are handled entirely here, using IsItemTextCut.
 */
#include "tree/viewtreeobjctrl.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

CViewTreeObjCtrl::CViewTreeObjCtrl(QWidget* parent) : CTreeCtrlObjCtrl(parent)
{
    setObjectName(QStringLiteral("treeObjCtrl"));
}

void CViewTreeObjCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The signal is emitted only for the left button over an item. It is queued, so the base class
    // handles the double click (expand or collapse) before the pane opens anything.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        QMetaObject::invokeMethod(this, &CViewTreeObjCtrl::OpenRequested, Qt::QueuedConnection);
    CTreeCtrlObjCtrl::mouseDoubleClickEvent(event);
}

void CViewTreeObjCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Focus moves to the tree first, whatever started the request.
    setFocus(Qt::OtherFocusReason);
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // Beside the current item when it is in view, else at the tree's corner.
        QPoint at = visualItemRect(currentItem()).bottomLeft();
        if (!currentItem() || !viewport()->rect().contains(at))
            at = QPoint(0, 0);
        // The item passed is null even when an item is current; the keyboard flag is set instead.
        emit ContextMenuRequested(nullptr, viewport()->mapToGlobal(at), true);
    } else {
        // The scroll area hands the viewport's event on, so the position is the viewport's.
        emit ContextMenuRequested(itemAt(event->pos()), event->globalPos(), false);
    }
    // Accepted, so the event does not travel on to the parent widgets.
    event->accept();
}

void CViewTreeObjCtrl::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier counts as plain, so Enter on the numeric keypad acts like Return.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (currentItem() && plain) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit EnterPressed();
            // Accepted and not passed to the base view, so it does not also act on these keys; F2,
            // for example, is that view's edit key.
            return event->accept();
        case Qt::Key_F2:
            emit PropertiesKeyPressed();
            return event->accept();
        case Qt::Key_Delete:
            emit DeleteKeyPressed();
            return event->accept();
        default:
            break;
        }
    }
    CTreeCtrlObjCtrl::keyPressEvent(event);
}

bool CViewTreeObjCtrl::IsItemTextCut(const QTreeWidgetItem* item) const
{
    if (!item)
        return false;
    const QRect rect = visualItemRect(item);
    // An item that is not laid out, such as one under a collapsed parent, has an empty rectangle
    // and never counts as cut.
    if (rect.isEmpty())
        return false;
    // Icon, its gap and the text's margins, as the item delegate lays them out.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int icon = item->icon(0).isNull() ? 0 : iconSize().width() + 2 * margin;
    const int needed = icon + fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin;
    // The item's rectangle can run past the viewport, so the visible right edge is clipped to the
    // viewport's last pixel.
    const int shownRight = qMin(rect.right(), viewport()->width() - 1);
    return rect.left() + needed > shownRight + 1;
}

bool CViewTreeObjCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QTreeWidgetItem* item = itemAt(help->pos());
        if (IsItemTextCut(item))
            QToolTip::showText(help->globalPos(), item->text(0), viewport(), visualItemRect(item));
        else
            QToolTip::hideText();
        // Returning true means the base view never shows a tooltip of its own.
        return true;
    }
    return CTreeCtrlObjCtrl::viewportEvent(event);
}
