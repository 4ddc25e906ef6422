// The tour's pictures of the object tree pane, its menu and the property dialogs.
#include "shell/mainframe.h"
#include "shell/objctrlview_frame.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tour/tour_steps.h"
#include "tree/dlgdevparam.h"
#include "tree/dlgnetparam.h"
#include "tree/dlgobjname.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

namespace {

// The first item of a level in the tree's order; null when there is none.
QTreeWidgetItem* FirstOnLevel(CTreeCtrlObjCtrl& tree, int level)
{
    // The iterator walks every item depth-first in display order. In this file, level 2 is taken
    // as a device.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (CTreeCtrlObjCtrl::GetItemLevel(*it) == level)
            return *it;
    return nullptr;
}

// The dialogs need a database: the window's, or an empty one of the tour's own.
class CTourDatabase
{
public:
    // Uses the window's open database when there is one. Otherwise it creates a database in a
    // temporary directory holding one object with one new network, so the dialogs have something
    // to show.
    explicit CTourDatabase(CMainFrame& frame)
    {
        if (frame.IsDbOpen()) {
            m_db = &frame.Database();
            return;
        }
        // m_dir is declared before m_own, so it exists before the file path is taken and is
        // removed only after m_own has been destroyed.
        m_own.OpenDB(m_dir.filePath(QStringLiteral("tour.sqlite")));
        CObjTreeStore store(m_own);
        store.AddNet(store.AddObj(QStringLiteral("Котельная"), QString()), CDlgNetParam::NewNetRecord());
        m_db = &m_own;
    }
    CPrgSQLiteDBDKS& Db() { return *m_db; }

private:
    QTemporaryDir m_dir;
    CPrgSQLiteDBDKS m_own;
    // m_db points either at the frame's database or at m_own, so what Db() returns is valid only
    // while this object lives.
    CPrgSQLiteDBDKS* m_db = nullptr;
};

void SnapDialog(CTourContext& tour, QDialog& dialog, const QString& name)
{
    dialog.show();
    tour.Snap(&dialog, name);
    dialog.close();
}

void TreePane(CTourContext& tour)
{
    CObjCtrlView* pane = FindObjCtrlView(tour.Frame());
    if (!pane)
        return;
    CViewTreeObjCtrl& tree = *pane->Tree();
    // One device marked faulty, selected so that both looks of an item show.
    QTreeWidgetItem* faulty = FirstOnLevel(tree, 2);
    const int idFaulty = CTreeCtrlObjCtrl::GetItemId(faulty);
    if (faulty) {
        pane->SetDevState(idFaulty, false);
        // The item below the faulty one is selected, so the faulty item shows its unselected look
        // next to a selected one. With nothing below, the faulty item itself is selected.
        tree.setCurrentItem(tree.itemBelow(faulty) ? tree.itemBelow(faulty) : faulty);
    }
    tour.Snap(tour.Frame().TreeDock(), QStringLiteral("tree-pane"));
    if (faulty) {
        tree.setCurrentItem(faulty);
        // The menu is built with the pane as parent but is deleted right after its picture, so it
        // does not pile up under the pane.
        QMenu* menu = pane->CreateContextMenu(CObjCtrlView::MENU_DEV, pane);
        menu->popup(tree.viewport()->mapToGlobal(tree.visualItemRect(faulty).center()));
        tour.Snap(menu, QStringLiteral("tree-menu-device"));
        menu->close();
        delete menu;
        // The device is marked sound again once both pictures are taken.
        pane->SetDevState(idFaulty, true);
    }
}

void ObjectDialogs(CTourContext& tour)
{
    CTourDatabase db(tour.Frame());
    CDlgObjName add(db.Db().GetDB(), &tour.Frame());
    SnapDialog(tour, add, QStringLiteral("tree-dlg-object"));
}

void NetworkDialogs(CTourContext& tour)
{
    CTourDatabase db(tour.Frame());
    _PARAM_NET_DEV net = CDlgNetParam::NewNetRecord();
    const char* const pages[] = {"com", "modem", "tcpip"};
    // Kind index 0, 1 and 2 lines up with the names com, modem and tcpip. Each dialog starts from
    // the same fresh network record.
    for (int kind = 0; kind < 3; ++kind) {
        CDlgNetParam dialog(net, &tour.Frame());
        dialog.KindList()->setCurrentIndex(kind);
        SnapDialog(tour, dialog, QStringLiteral("tree-dlg-network-%1").arg(QLatin1String(pages[kind])));
    }
}

void DeviceDialogs(CTourContext& tour)
{
    CTourDatabase db(tour.Frame());
    CObjTreeStore store(db.Db());
    const std::vector<CTreeObjItem> objects = store.LoadTree();
    // Objects without networks are passed over. The return below ends the step after the first
    // network found.
    for (const CTreeObjItem& obj : objects) {
        for (const CTreeNetItem& net : obj.networks) {
            CDlgDevParam add(db.Db(), obj.name, net.name, net.id_net_dev, &tour.Frame());
            SnapDialog(tour, add, QStringLiteral("tree-dlg-device"));
            // The change dialog is shown only when that network has a device, and it is filled
            // from the first one.
            if (!net.devices.empty()) {
                const CTreeDevItem& dev = net.devices.front();
                CDlgDevParamChange change(db.Db(), obj.name, net.name, net.id_net_dev, dev.id_dev, dev.ser_num,
                                          dev.type_dev, dev.num_net, &tour.Frame());
                SnapDialog(tour, change, QStringLiteral("tree-dlg-device-change"));
            }
            return;
        }
    }
}

} // namespace

void AddTreeTourSteps(std::vector<CTourStep>& steps)
{
    steps.push_back({QStringLiteral("object tree with a faulty device"), TreePane});
    steps.push_back({QStringLiteral("object dialog"), ObjectDialogs});
    steps.push_back({QStringLiteral("network dialog, each kind"), NetworkDialogs});
    steps.push_back({QStringLiteral("device dialog"), DeviceDialogs});
}
