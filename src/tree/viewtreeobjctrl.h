#pragma once

#include "tree/treectrlobjctrl.h"

// The tree as the pane shows it: a double click on an item asks the pane to open it (queued, so
// the click is handled first), then the item expands or collapses as usual; a context-menu
// request tells the pane which menu to show, and so do Enter, F2 and Delete. An item cut by the
// pane's width shows its whole text as a tooltip.
class CViewTreeObjCtrl : public CTreeCtrlObjCtrl
{
    Q_OBJECT

public:
    explicit CViewTreeObjCtrl(QWidget* parent = nullptr);

    // The item's text does not fit in the pane: the tooltip shows it whole.
    bool IsItemTextCut(const QTreeWidgetItem* item) const;

signals:
    void OpenRequested();
    // Keys on the current item: Enter, F2, Delete.
    void EnterPressed();
    void PropertiesKeyPressed();
    void DeleteKeyPressed();
    // The request came from the keyboard (no position) or from the mouse over item (may be null).
    void ContextMenuRequested(QTreeWidgetItem* item, const QPoint& globalPos, bool fromKeyboard);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
