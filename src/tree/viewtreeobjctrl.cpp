#include "tree/viewtreeobjctrl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

CViewTreeObjCtrl::CViewTreeObjCtrl(QWidget* parent) : CTreeCtrlObjCtrl(parent)
{
    setObjectName(QStringLiteral("treeObjCtrl"));
}

void CViewTreeObjCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        QMetaObject::invokeMethod(this, &CViewTreeObjCtrl::OpenRequested, Qt::QueuedConnection);
    CTreeCtrlObjCtrl::mouseDoubleClickEvent(event);
}

void CViewTreeObjCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // Beside the current item when it is in view, else at the tree's corner.
        QPoint at = visualItemRect(currentItem()).bottomLeft();
        if (!currentItem() || !viewport()->rect().contains(at))
            at = QPoint(0, 0);
        emit ContextMenuRequested(nullptr, viewport()->mapToGlobal(at), true);
    } else {
        // The scroll area hands the viewport's event on, so the position is the viewport's.
        emit ContextMenuRequested(itemAt(event->pos()), event->globalPos(), false);
    }
    event->accept();
}
