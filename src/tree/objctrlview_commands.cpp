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

namespace {

QString StoreFailureText(const CObjTreeStore& store)
{
    switch (store.GetLastError()) {
    case ETreeEditError::NameInvalid:
        return QStringLiteral("Название не задано или содержит недопустимые символы.");
    case ETreeEditError::NameTaken:
        return QStringLiteral("Объект учёта с таким названием уже есть в базе данных.");
    case ETreeEditError::SerNumInvalid:
        return QStringLiteral("Серийный номер должен содержать от 6 до 10 допустимых символов.");
    case ETreeEditError::DevClash:
        return QStringLiteral("Устройство этого типа с таким серийным номером уже есть в базе данных, "
                              "или сетевой адрес уже занят в этой сети приборов.");
    case ETreeEditError::NotFound:
        return QStringLiteral("Элемент не найден в базе данных: возможно, его удалила другая программа.");
    case ETreeEditError::Database:
    case ETreeEditError::None:
        break;
    }
    return QStringLiteral("Не удалось записать изменения в базу данных:\n%1").arg(store.GetLastErrorText());
}

} // namespace

bool CObjCtrlView::RunDialog(QDialog& dialog)
{
    return m_dialogs.Exec(dialog) == QDialog::Accepted;
}

void CObjCtrlView::SelectItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

void CObjCtrlView::ReportStoreFailure(const CObjTreeStore& store)
{
    m_sink.ShowError(StoreFailureText(store), QStringLiteral("Ошибка"));
    // Show what the file holds, keeping the selection where it still exists.
    QTreeWidgetItem* item = Selected();
    const int level = CTreeCtrlObjCtrl::GetItemLevel(item);
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    LoadTree();
    SelectItem(m_tree->FindTreeItem(level, id));
}

void CObjCtrlView::OnAddObj()
{
    if (!IsDbOpen())
        return;
    CDlgObjName dialog(m_db->GetDB(), this);
    if (!RunDialog(dialog))
        return;
    CObjTreeStore store(*m_db);
    const int id = store.AddObj(dialog.GetName(), dialog.GetComment());
    if (id == 0)
        return ReportStoreFailure(store);
    SelectItem(m_tree->AddTreeItem(dialog.GetName(), id, 0, nullptr, 0));
}

void CObjCtrlView::OnAddNet()
{
    QTreeWidgetItem* obj = CTreeCtrlObjCtrl::GetItemOnLevel(Selected(), 0);
    if (!IsDbOpen() || !obj)
        return;
    const int idObj = CTreeCtrlObjCtrl::GetItemId(obj);
    CDlgNetParam dialog(CDlgNetParam::NewNetRecord(), this);
    if (!RunDialog(dialog))
        return;
    CObjTreeStore store(*m_db);
    const _PARAM_NET_DEV& net = dialog.GetRecord();
    const int id = store.AddNet(idObj, net);
    if (id == 0)
        return ReportStoreFailure(store);
    SelectItem(m_tree->AddTreeItemUnder(net.name, id, 1, idObj, 0));
}

void CObjCtrlView::OnAddDev()
{
    QTreeWidgetItem* net = CTreeCtrlObjCtrl::GetItemOnLevel(Selected(), 1);
    QTreeWidgetItem* obj = CTreeCtrlObjCtrl::GetItemOnLevel(net, 0);
    if (!IsDbOpen() || !net || !obj)
        return;
    const int idNet = CTreeCtrlObjCtrl::GetItemId(net);
    CDlgDevParam dialog(*m_db, obj->text(0), net->text(0), idNet, this);
    if (!RunDialog(dialog))
        return;
    CObjTreeStore store(*m_db);
    const int id = store.AddDev(idNet, dialog.GetSerNum(), dialog.GetTypeDev(), dialog.GetNumNet());
    if (id == 0)
        return ReportStoreFailure(store);
    SelectItem(m_tree->AddDevItem(dialog.GetNumNet(), dialog.GetSerNum(), dialog.GetTypeDev(), id, idNet));
}

void CObjCtrlView::OnAdd()
{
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
    if (!store.LoadObj(id, name, comment))
        return;
    CDlgObjNameChange dialog(m_db->GetDB(), id, name, comment, this);
    if (!RunDialog(dialog))
        return;
    if (!store.UpdateObj(id, dialog.GetName(), dialog.GetComment()))
        return ReportStoreFailure(store);
    item->setText(0, dialog.GetName());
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
    if (!RunDialog(dialog) || dialog.GetRecord() == stored)
        return;
    if (!store.UpdateNet(id, dialog.GetRecord()))
        return ReportStoreFailure(store);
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
    if (!RunDialog(dialog))
        return;
    if (!store.UpdateDev(id, dialog.GetSerNum(), typeDev, dialog.GetNumNet()))
        return ReportStoreFailure(store);
    item->setText(0, CTreeCtrlObjCtrl::DevItemText(dialog.GetNumNet(), dialog.GetSerNum(), typeDev));
    m_tree->SortChildren(net);
    m_tree->scrollToItem(item);
}

void CObjCtrlView::DeleteItem(int level)
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || CTreeCtrlObjCtrl::GetItemLevel(item) != level)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    const uint8_t typeDev = level == 2 ? m_tree->GetDevModel(id) : 0;
    CObjTreeStore store(*m_db);
    if (store.HasDependentData(level, id, typeDev)) {
        const CGuiMessageSink::Box question{QMessageBox::Critical, CObjTreeStore::GetDeleteQuestion(level),
                                            CObjTreeStore::GetDeleteCaption(),
                                            QMessageBox::Yes | QMessageBox::No};
        if (m_sink.Show(question) != QMessageBox::Yes)
            return;
    }
    if (!store.DeleteItem(level, id, typeDev)) {
        // A device of an unknown model has nothing to delete it by and stays as it is.
        if (store.GetLastError() != ETreeEditError::None)
            ReportStoreFailure(store);
        return;
    }
    const QList<int> devices = m_tree->CollectDevIds(item);
    if (m_closeDevices && !devices.isEmpty())
        m_closeDevices(devices);
    m_tree->DeleteTreeItem(item);
    UpdateCommandStates();
}

void CObjCtrlView::OnOpenDev()
{
    QTreeWidgetItem* item = Selected();
    if (!IsDbOpen() || !m_openDevice || CTreeCtrlObjCtrl::GetItemLevel(item) != 2)
        return;
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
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
