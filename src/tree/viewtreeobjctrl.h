#pragma once

#include "tree/treectrlobjctrl.h"

// The tree as the pane shows it: a double click on an item asks the pane to open it (queued, so
// the click is handled first), then the item expands or collapses as usual; a context-menu
// request tells the pane which menu to show.
class CViewTreeObjCtrl : public CTreeCtrlObjCtrl
{
    Q_OBJECT

public:
    explicit CViewTreeObjCtrl(QWidget* parent = nullptr);

signals:
    void OpenRequested();
    // The request came from the keyboard (no position) or from the mouse over item (may be null).
    void ContextMenuRequested(QTreeWidgetItem* item, const QPoint& globalPos, bool fromKeyboard);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
