// The pane's commands: adding, changing, deleting and opening tree items.
#include "tree/objctrlview.h"

#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tree/dlgdevparam.h"
#include "tree/dlgnetparam.h"
#include "tree/dlgobjname.h"
#include "tree/viewtreeobjctrl.h"
#include "widgets/dialogrunner.h"
#include "widgets/guimessagesink.h"


bool CObjCtrlView::RunDialog(QDialog& dialog)
{
    // Dialogs are run through m_dialogs, not by calling exec directly.
    return m_dialogs.Exec(dialog) == QDialog::Accepted;
}

void CObjCtrlView::SelectItem(QTreeWidgetItem* item)
{
    // Null-tolerant, so callers can pass the result of a failed add or lookup straight in.
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

bool CObjCtrlView::RunStoringDialog(CStoringDialog& dialog, const std::function<bool(CObjTreeStore&)>& store)
{
    CObjTreeStore treeStore(*m_db);
    bool refused = false;
    // The handler captures treeStore and refused by reference. That is valid because RunDialog
    // returns only after the dialog has closed.
    dialog.SetStoreHandler([&] {
        if (store(treeStore))
            return true;
        refused = true;
        ShowStoreFailure(treeStore);
        return false;
    });
    if (RunDialog(dialog))
        return true;
    // A later successful store followed by OK does not reload. Only a cancel after at least one
    // refusal rereads the tree.
    if (refused)
        ShowStoredTree();
    return false;
}

void CObjCtrlView::ReportStoreFailure(const CObjTreeStore& store)
{
    ShowStoreFailure(store);
    ShowStoredTree();
}

void CObjCtrlView::ShowStoreFailure(const CObjTreeStore& store)
{
    m_sink.ShowError(store.GetLastErrorMessage(), QStringLiteral("Ошибка"));
}

void CObjCtrlView::ShowStoredTree()
{
    // Show what the file holds, keeping the selection where it still exists.
    QTreeWidgetItem* item = Selected();
    // The level and id are taken before LoadTree, because the reload deletes the item this pointer
    // refers to.
    const int level = CTreeCtrlObjCtrl::GetItemLevel(item);
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    LoadTree();
    // The old selection is looked up by level and id in the new tree. If it is gone or there was
    // none, FindTreeItem returns null and nothing is selected.
    SelectItem(m_tree->FindTreeItem(level, id));
}

void CObjCtrlView::OnAddObj()
{
    if (!IsDbOpen())
        return;
    CDlgObjName dialog(m_db->GetDB(), this);
    int id = 0;
    if (!RunStoringDialog(dialog, [&](CObjTreeStore& store) {
            // AddObj returns the new id, with 0 meaning refused, so the lambda both records the id
            // and reports success.
            id = store.AddObj(dialog.GetName(), dialog.GetComment());
            return id != 0;
        }))
        return;
    // The item is added directly instead of reloading the tree; outside bulk mode AddTreeItem puts
    // it at its sorted place.
    SelectItem(m_tree->AddTreeItem(dialog.GetName(), id, 0, nullptr, 0));
}

void CObjCtrlView::OnAddNet()
{
    // The object is climbed to from whatever is selected: the object itself, or the parent of a
    // selected network or device.
    QTreeWidgetItem* obj = CTreeCtrlObjCtrl::GetItemOnLevel(Selected(), 0);
    if (!IsDbOpen() || !obj)
        return;
    const int idObj = CTreeCtrlObjCtrl::GetItemId(obj);
    CDlgNetParam dialog(CDlgNetParam::NewNetRecord(), this);
    const _PARAM_NET_DEV& net = dialog.GetRecord();
    int id = 0;
    if (!RunStoringDialog(dialog, [&](CObjTreeStore& store) {
            id = store.AddNet(idObj, net);
            return id != 0;
        }))
        return;
    SelectItem(m_tree->AddTreeItemUnder(net.name, id, 1, idObj, 0));
}

void CObjCtrlView::OnAddDev()
{
    QTreeWidgetItem* net = CTreeCtrlObjCtrl::GetItemOnLevel(Selected(), 1);
    QTreeWidgetItem* obj = CTreeCtrlObjCtrl::GetItemOnLevel(net, 0);
    if (!IsDbOpen() || !net || !obj)
        return;
    const int idNet = CTreeCtrlObjCtrl::GetItemId(net);
    // The dialog gets the object and network item texts, to show where the device will go.
    CDlgDevParam dialog(*m_db, obj->text(0), net->text(0), idNet, this);
    int id = 0;
    if (!RunStoringDialog(dialog, [&](CObjTreeStore& store) {
            id = store.AddDev(idNet, dialog.GetSerNum(), dialog.GetTypeDev(), dialog.GetNumNet());
            return id != 0;
        }))
        return;
    SelectItem(m_tree->AddDevItem(dialog.GetNumNet(), dialog.GetSerNum(), dialog.GetTypeDev(), id, idNet));
}

void CObjCtrlView::OnAdd()
{
    // The selection decides what "Добавить" adds: a network under an object, a device under a
    // network or next to a device, and an object when nothing is selected.
    switch (CTreeCtrlObjCtrl::GetItemLevel(Selected())) {
    case 0: OnAddNet(); break;
    case 1:
    case 2: OnAddDev(); break;
    default: OnAddObj(); break;
    }
}

void CObjCtrlView::OnDelete()
{
    const int level = CTreeCtrlObjCtrl::GetItemLevel(Selected());
    if (level < 3)
        DeleteItem(level);
}

void CObjCtrlView::OnProperties()
{
    switch (CTreeCtrlObjCtrl::GetItemLevel(Selected())) {
    case 0: OnChangeObj(); break;
    case 1: OnChangeNet(); break;
    case 2: OnChangeDev(); break;
    default: break;
    }
}

void CObjCtrlView::OnChangeObj()
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || CTreeCtrlObjCtrl::GetItemLevel(item) != 0)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    CObjTreeStore store(*m_db);
    QString name, comment;
    // If the stored record cannot be read, the command ends without a dialog or a message.
    if (!store.LoadObj(id, name, comment))
        return;
    CDlgObjNameChange dialog(m_db->GetDB(), id, name, comment, this);
    if (!RunStoringDialog(dialog, [&](CObjTreeStore& s) { return s.UpdateObj(id, dialog.GetName(), dialog.GetComment()); }))
        return;
    item->setText(0, dialog.GetName());
    // A renamed object may have to move, so the top level is re-sorted through the items' collator
    // comparison.
    m_tree->SortChildren(nullptr);
    m_tree->scrollToItem(item);
}

void CObjCtrlView::OnChangeNet()
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || CTreeCtrlObjCtrl::GetItemLevel(item) != 1)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    CObjTreeStore store(*m_db);
    _PARAM_NET_DEV stored;
    if (!store.LoadNet(id, stored))
        return;
    CDlgNetParam dialog(stored, this);
    bool changed = false;
    if (!RunStoringDialog(dialog, [&](CObjTreeStore& s) {
            // changed is set inside the store handler, so it reflects the record the dialog had
            // when OK was pressed.
            changed = !(dialog.GetRecord() == stored);
            // An unchanged record counts as stored without writing. The dialog closes and the tree
            // is left alone.
            return !changed || s.UpdateNet(id, dialog.GetRecord());
        })
        || !changed)
        return;
    item->setText(0, dialog.GetRecord().name);
    m_tree->SortChildren(item->parent());
    m_tree->scrollToItem(item);
}

void CObjCtrlView::OnChangeDev()
{
    QTreeWidgetItem* item = Selected();
    QTreeWidgetItem* net = CTreeCtrlObjCtrl::GetItemOnLevel(item, 1);
    QTreeWidgetItem* obj = CTreeCtrlObjCtrl::GetItemOnLevel(net, 0);
    if (!IsDbOpen() || CTreeCtrlObjCtrl::GetItemLevel(item) != 2 || !net || !obj)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    const int idNet = CTreeCtrlObjCtrl::GetItemId(net);
    CObjTreeStore store(*m_db);
    QString serNum;
    uint8_t typeDev = 0;
    uint8_t numNet = 0;
    if (!store.LoadDev(id, serNum, typeDev, numNet))
        return;
    CDlgDevParamChange dialog(*m_db, obj->text(0), net->text(0), idNet, id, serNum, typeDev, numNet, this);
    // The stored typeDev is written back, not a value from the dialog, so this path never changes
    // a device's model.
    if (!RunStoringDialog(dialog, [&](CObjTreeStore& s) { return s.UpdateDev(id, dialog.GetSerNum(), typeDev, dialog.GetNumNet()); }))
        return;
    item->setText(0, CTreeCtrlObjCtrl::DevItemText(dialog.GetNumNet(), dialog.GetSerNum(), typeDev));
    m_tree->SortChildren(net);
    m_tree->scrollToItem(item);
    // The signal carries the rebuilt item text to any open view of this device.
    emit DeviceTextChanged(id, item->text(0));
}

void CObjCtrlView::DeleteItem(int level)
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || CTreeCtrlObjCtrl::GetItemLevel(item) != level)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    // For a device, the model comes from the value kept in the tree index. For objects and
    // networks, 0 is passed.
    const uint8_t typeDev = level == 2 ? m_tree->GetDevModel(id) : 0;
    CObjTreeStore store(*m_db);
    if (store.HasDependentData(level, id, typeDev)) {
        const CGuiMessageSink::Box question{QMessageBox::Critical, CObjTreeStore::GetDeleteQuestion(level),
                                            CObjTreeStore::GetDeleteCaption(),
                                            QMessageBox::Yes | QMessageBox::No};
        // The question is asked only when the store reports dependent data. Anything but Yes
        // cancels before the store deletes anything.
        if (m_sink.Show(question) != QMessageBox::Yes)
            return;
    }
    if (!store.DeleteItem(level, id, typeDev))
        return ReportStoreFailure(store);
    // The device ids are collected before the item is deleted, because deleting an object or
    // network also deletes the device items under it.
    const QList<int> devices = m_tree->CollectDevIds(item);
    if (m_closeDevices && !devices.isEmpty())
        m_closeDevices(devices);
    // Deleting the item also deletes its children. Each child's destructor removes its own index
    // entry and lowers its level's count.
    m_tree->DeleteTreeItem(item);
    UpdateCommandStates();
}

void CObjCtrlView::OnOpenDev()
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || !m_openDevice || CTreeCtrlObjCtrl::GetItemLevel(item) != 2)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    // The model passed to the open handler is the one recorded when the item was added.
    m_openDevice(id, m_tree->GetDevModel(id), item->text(0));
}

void CObjCtrlView::OnCopySettings()
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || !m_copySettings || CTreeCtrlObjCtrl::GetItemLevel(item) != 2)
        return;
    m_copySettings(CTreeCtrlObjCtrl::GetItemId(item));
}

void CObjCtrlView::OnVisitReport()
{
    QTreeWidgetItem* item = Selected();
    const int level = CTreeCtrlObjCtrl::GetItemLevel(item);
    if (!IsDbOpen() || !m_visitReport || (level != 0 && level != 2))
        return;
    m_visitReport(level, CTreeCtrlObjCtrl::GetItemId(item), item->text(0));
}
