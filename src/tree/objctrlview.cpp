/*
 * Builds the object pane: a tree of objects, networks and devices, a fixed toolbar, and a set of
 * QActions kept in m_actions by command id. Each action runs one of the On... command handlers.
 * UpdateCommandStates enables each action from three things: whether a database is open, the level
 * of the selected item, and whether the matching outside handler is installed. LoadTree rebuilds
 * the whole tree from CObjTreeStore in one bulk pass and reports the device count once. Context
 * menus are built on demand from static layouts over the same actions. The widget places the
 * toolbar and tree itself and paints a frame around the tree.
 */
#include "tree/objctrlview.h"

#include "commands/commandids.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tree/treeicons.h"
#include "tree/viewtreeobjctrl.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolBar>

CObjCtrlView::CObjCtrlView(CGuiMessageSink& sink, CDialogRunner& dialogs, QWidget* parent)
    : QWidget(parent), m_sink(sink), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("objCtrlView"));
    // The tree is positioned by hand in resizeEvent, not by a layout.
    m_tree = new CViewTreeObjCtrl(this);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    setFocusProxy(m_tree);
    CreateActions();
    CreateToolBar();

    // Only level 2 counts, the devices, are passed on; object and network counts stay inside the
    // tree.
    connect(m_tree, &CTreeCtrlObjCtrl::CountChanged, this, [this](int level, int count) {
        // A reload reports its count once, at its end.
        if (level == 2 && !m_loading)
            emit DevCountChanged(count);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CObjCtrlView::UpdateCommandStates);
    // Going through the action, not calling OnOpenDev directly, keeps double-click and the menu on
    // the same code path.
    connect(m_tree, &CViewTreeObjCtrl::OpenRequested, this, [this] { Action(ID_OBJ_OPEN_DEV)->trigger(); });
    connect(m_tree, &CViewTreeObjCtrl::ContextMenuRequested, this, &CObjCtrlView::ShowContextMenu);
    // The keys do what the context menu does: Enter opens a device or shows the properties of an
    // object or network.
    connect(m_tree, &CViewTreeObjCtrl::EnterPressed, this, [this] {
        // With nothing selected the level is 3, so Enter goes to the properties action.
        const bool device = CTreeCtrlObjCtrl::GetItemLevel(Selected()) == 2;
        Action(device ? ID_OBJ_OPEN_DEV : ID_OBJ_PROPERTIES)->trigger();
    });
    connect(m_tree, &CViewTreeObjCtrl::PropertiesKeyPressed, this, [this] { Action(ID_OBJ_PROPERTIES)->trigger(); });
    connect(m_tree, &CViewTreeObjCtrl::DeleteKeyPressed, this, [this] { Action(ID_OBJ_DELETE)->trigger(); });
    UpdateCommandStates();
}

CObjCtrlView::~CObjCtrlView()
{
    // The tree outlives this part of the pane by a moment; it must not call back into it.
    m_tree->disconnect(this);
}

// Creates one command action, stores the command id in its data, wires it to the member handler
// and records it by id. Binding the same id again replaces the map entry.
void CObjCtrlView::Bind(int id, const QString& text, const QString& prompt, void (CObjCtrlView::*handler)())
{
    auto* action = new QAction(text, this);
    action->setData(id);
    if (!prompt.isEmpty()) {
        // "status line\ntooltip", as the string table has them.
        const QStringList parts = prompt.split(QLatin1Char('\n'));
        action->setStatusTip(parts.value(0));
        action->setToolTip(parts.value(1, parts.value(0)));
    }
    connect(action, &QAction::triggered, this, handler);
    m_actions[id] = action;
}

void CObjCtrlView::CreateActions()
{
    Bind(ID_OBJ_ADD_OBJ, QStringLiteral("Добавить объект..."),
         QStringLiteral("Добавить новый объект учёта\nДобавить объект"), &CObjCtrlView::OnAddObj);
    Bind(ID_OBJ_ADD_NET, QStringLiteral("Добавить сеть приборов..."),
         QStringLiteral("Добавить сеть приборов учёта для текущего объекта\nДобавить сеть"), &CObjCtrlView::OnAddNet);
    Bind(ID_OBJ_ADD_DEV, QStringLiteral("Добавить устройство..."),
         QStringLiteral("Добавить прибор учёта для текущей сети приборов\nДобавить прибор"), &CObjCtrlView::OnAddDev);
    Bind(ID_OBJ_ADD, QStringLiteral("Добавить"), QStringLiteral("Добавление нового элемента\nДобавить"),
         &CObjCtrlView::OnAdd);
    Bind(ID_OBJ_DELETE, QStringLiteral("Удалить"),
         QStringLiteral("Удаление текущего элемента и всех его данных\nУдалить"), &CObjCtrlView::OnDelete);
    Bind(ID_OBJ_PROPERTIES, QStringLiteral("Свойства"),
         QStringLiteral("Редактирование параметров текущего элемента\nСвойства"), &CObjCtrlView::OnProperties);
    Bind(ID_OBJ_OPEN_DEV, QStringLiteral("Открыть устройство"),
         QStringLiteral("Вывести данные текущего устройства\nОткрыть устройство"), &CObjCtrlView::OnOpenDev);
    Bind(ID_OBJ_COPY_SETTINGS, QStringLiteral("Копировать настройки в..."),
         QStringLiteral("Записать настройки прибора в другой прибор той же модели\nКопировать настройки в..."),
         &CObjCtrlView::OnCopySettings);
    Bind(ID_OBJ_VISIT_REPORT, QStringLiteral("Отчёт о посещении..."),
         QStringLiteral("Сохранить отчёт о посещении в PDF и HTML\nОтчёт о посещении"), &CObjCtrlView::OnVisitReport);
    // These six have no prompt, so no tips; they appear only in the context menus.
    Bind(ID_OBJ_CHANGE_OBJ, QStringLiteral("Изменить параметры объекта..."), {}, &CObjCtrlView::OnChangeObj);
    Bind(ID_OBJ_DELETE_OBJ, QStringLiteral("Удалить объект"), {}, &CObjCtrlView::OnDeleteObj);
    Bind(ID_OBJ_CHANGE_NET, QStringLiteral("Изменить параметры сети приборов..."), {}, &CObjCtrlView::OnChangeNet);
    Bind(ID_OBJ_DELETE_NET, QStringLiteral("Удалить сеть приборов"), {}, &CObjCtrlView::OnDeleteNet);
    Bind(ID_OBJ_CHANGE_DEV, QStringLiteral("Изменить параметры устройства..."), {}, &CObjCtrlView::OnChangeDev);
    Bind(ID_OBJ_DELETE_DEV, QStringLiteral("Удалить устройство"), {}, &CObjCtrlView::OnDeleteDev);

    // Icons are set after binding because Action returns null for an id that has not been bound
    // yet.
    Action(ID_OBJ_ADD_OBJ)->setIcon(TreeImage(TREE_IMAGE_OBJ));
    Action(ID_OBJ_ADD_NET)->setIcon(TreeImage(TREE_IMAGE_NET));
    Action(ID_OBJ_ADD_DEV)->setIcon(TreeImage(TREE_IMAGE_DEV));
    Action(ID_OBJ_DELETE)->setIcon(ToolImage(EToolImage::Delete));
    Action(ID_OBJ_PROPERTIES)->setIcon(ToolImage(EToolImage::Properties));
    Action(ID_OBJ_OPEN_DEV)->setIcon(ToolImage(EToolImage::Open));
}

void CObjCtrlView::CreateToolBar()
{
    // Locked in place: no handle, no floating, no customising.
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("objCtrlToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // A 0 entry marks a separator, so command ids used here must be nonzero.
    const int layout[] = {ID_OBJ_ADD_OBJ, ID_OBJ_ADD_NET, ID_OBJ_ADD_DEV, 0, ID_OBJ_DELETE, 0,
                          ID_OBJ_PROPERTIES, 0, ID_OBJ_OPEN_DEV};
    for (const int id : layout) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(Action(id));
    }
}

QAction* CObjCtrlView::Action(int id) const
{
    const auto it = m_actions.find(id);
    // Returns null for an unknown id, and most callers use the result without checking.
    return it == m_actions.end() ? nullptr : it->second;
}

void CObjCtrlView::SetDatabase(CPrgSQLiteDBDKS* db)
{
    m_db = db;
    // Only a missing or closed database triggers a reload here, which clears a tree that still
    // shows items. Opening a database does not load it in this method.
    if (!IsDbOpen() && m_tree->topLevelItemCount() > 0)
        LoadTree();
    UpdateCommandStates();
}

void CObjCtrlView::SetCopySettingsHandler(std::function<void(int idDev)> handler)
{
    m_copySettings = std::move(handler);
    // Each handler setter refreshes the states, because the copy, visit-report and open commands
    // stay disabled while their handler is empty.
    UpdateCommandStates();
}

void CObjCtrlView::SetVisitReportHandler(VisitReportHandler handler)
{
    m_visitReport = std::move(handler);
    UpdateCommandStates();
}

void CObjCtrlView::SetOpenDeviceHandler(OpenDeviceHandler handler)
{
    m_openDevice = std::move(handler);
    UpdateCommandStates();
}

void CObjCtrlView::SetCloseDevicesHandler(CloseDevicesHandler handler)
{
    // No state refresh is needed here, since closing device windows does not enable or disable any
    // command.
    m_closeDevices = std::move(handler);
}

bool CObjCtrlView::IsDbOpen() const
{
    return m_db && m_db->IsOpen();
}

QTreeWidgetItem* CObjCtrlView::Selected() const
{
    return m_tree->currentItem();
}

void CObjCtrlView::GetSelectedScope(int& idObj, int& idNet, int& idDev) const
{
    // All three outputs are reset first, so at most one is nonzero. With no selection, level 3
    // falls to the default case and all stay 0.
    idObj = idNet = idDev = 0;
    const QTreeWidgetItem* item = Selected();
    const int id = CTreeCtrlObjCtrl::GetItemId(item);
    switch (CTreeCtrlObjCtrl::GetItemLevel(item)) {
    case 0: idObj = id; break;
    case 1: idNet = id; break;
    case 2: idDev = id; break;
    default: break;
    }
}

int CObjCtrlView::GetDevCount() const
{
    return m_tree->GetCount(2);
}

void CObjCtrlView::UpdateCommandStates()
{
    const bool db = IsDbOpen();
    QTreeWidgetItem* item = Selected();
    const int level = CTreeCtrlObjCtrl::GetItemLevel(item);
    Action(ID_OBJ_ADD_OBJ)->setEnabled(db);
    // A network can be added with an object or a network selected; OnAddNet climbs to the object
    // either way.
    Action(ID_OBJ_ADD_NET)->setEnabled(db && (level == 0 || level == 1));
    // A device can be added with a network or a device selected; OnAddDev climbs to the network.
    Action(ID_OBJ_ADD_DEV)->setEnabled(db && (level == 1 || level == 2));
    Action(ID_OBJ_ADD)->setEnabled(db);
    Action(ID_OBJ_DELETE)->setEnabled(db && item);
    Action(ID_OBJ_PROPERTIES)->setEnabled(db && item);
    // Opening needs the document side; until it is there the command stays off.
    Action(ID_OBJ_OPEN_DEV)->setEnabled(db && level == 2 && m_openDevice);
    Action(ID_OBJ_COPY_SETTINGS)->setEnabled(db && level == 2 && m_copySettings);
    // Visit reports exist only for objects (level 0) and devices (level 2), which matches the
    // levels OnVisitReport accepts.
    Action(ID_OBJ_VISIT_REPORT)->setEnabled(db && (level == 0 || level == 2) && m_visitReport);
}

int CObjCtrlView::SelectedNetworkId() const
{
    // GetItemOnLevel returns null when an object is selected, because level 1 is below it. That
    // case gives 0.
    QTreeWidgetItem* net = CTreeCtrlObjCtrl::GetItemOnLevel(Selected(), 1);
    return IsDbOpen() && net ? CTreeCtrlObjCtrl::GetItemId(net) : 0;
}

void CObjCtrlView::LoadTree()
{
    // The count is taken before clearing, so a reload that ends with the same number of devices
    // emits nothing.
    const int devicesBefore = GetDevCount();
    // While m_loading is set, the per-item count signals from the clear and the adds are not
    // forwarded as DevCountChanged.
    m_loading = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->DeleteAllItems();
    if (IsDbOpen()) {
        m_tree->BeginBulkLoad();
        CObjTreeStore store(*m_db);
        // Objects go into the bulk list, but they are indexed at once. That lets AddTreeItemUnder
        // find each object by id for its networks before it is placed in the tree.
        for (const CTreeObjItem& obj : store.LoadTree()) {
            QTreeWidgetItem* objItem = m_tree->AddTreeItem(obj.name, obj.id_obj_ctrl, 0, nullptr, 0);
            // A null item means the object id is already indexed. Its networks and devices are
            // then skipped.
            if (!objItem)
                continue;
            for (const CTreeNetItem& net : obj.networks) {
                QTreeWidgetItem* netItem = m_tree->AddTreeItemUnder(net.name, net.id_net_dev, 1, obj.id_obj_ctrl, 0);
                if (!netItem)
                    continue;
                for (const CTreeDevItem& dev : net.devices)
                    m_tree->AddDevItem(dev.num_net, dev.ser_num, dev.type_dev, dev.id_dev, net.id_net_dev);
            }
        }
        // Every object and network shown expanded.
        m_tree->EndBulkLoad();
    }
    m_tree->setUpdatesEnabled(true);
    m_loading = false;
    // One signal for the whole reload: going from 5 devices to 7 emits DevCountChanged(7) once.
    if (GetDevCount() != devicesBefore)
        emit DevCountChanged(GetDevCount());
    UpdateCommandStates();
}

void CObjCtrlView::SetDevState(int idDev, bool normal)
{
    m_tree->SetDevImage(idDev, normal);
}

// Looks up the layout with the given id and fills a new menu from it, with 0 entries as
// separators. An id not in the table returns null.
QMenu* CObjCtrlView::CreateContextMenu(int menuId, QWidget* parent) const
{
    struct MenuLayout
    {
        int id;
        const char* title;
        std::initializer_list<int> items;  // 0 = separator
    };
    static const MenuLayout menus[] = {
        {MENU_OBJ, "Объект", {ID_OBJ_ADD_NET, ID_OBJ_ADD_OBJ, 0, ID_OBJ_CHANGE_OBJ, 0, ID_OBJ_DELETE_OBJ, 0,
                              ID_OBJ_VISIT_REPORT}},
        {MENU_NET, "Сеть приборов", {ID_OBJ_ADD_DEV, ID_OBJ_ADD_NET, 0, ID_OBJ_CHANGE_NET, 0, ID_OBJ_DELETE_NET}},
        {MENU_DEV, "Устройство", {ID_OBJ_OPEN_DEV, ID_OBJ_ADD_DEV, 0, ID_OBJ_CHANGE_DEV, 0, ID_OBJ_DELETE_DEV, 0,
                                  ID_OBJ_COPY_SETTINGS, ID_OBJ_VISIT_REPORT}},
        {MENU_PANE, "Панель объектов", {ID_OBJ_ADD_OBJ}},
    };
    for (const MenuLayout& layout : menus) {
        if (layout.id != menuId)
            continue;
        auto* menu = new QMenu(QString::fromUtf8(layout.title), parent);
        // The object name comes from the menu id; for example, MENU_NET gives "menu327".
        menu->setObjectName(QStringLiteral("menu%1").arg(layout.id));
        for (const int id : layout.items) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(Action(id));
        }
        // Commands added by AddNetworkCommands appear only in the network menu, after a separator
        // below the pane's own entries.
        if (layout.id == MENU_NET && !m_netCommands.isEmpty()) {
            menu->addSeparator();
            menu->addActions(m_netCommands);
        }
        return menu;
    }
    return nullptr;
}

void CObjCtrlView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos, bool fromKeyboard)
{
    static const int byLevel[] = {MENU_OBJ, MENU_NET, MENU_DEV};
    const int level = CTreeCtrlObjCtrl::GetItemLevel(item);
    // A keyboard request, or a click on empty space, always gives the pane menu. Otherwise the
    // level picks the menu, so a device item at level 2 gets MENU_DEV.
    const int menuId = !fromKeyboard && item && level < 3 ? byLevel[level] : MENU_PANE;
    // States are refreshed first so the menu entries match the item just clicked.
    UpdateCommandStates();
    QMenu* menu = CreateContextMenu(menuId, this);
    // popup does not block; the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CObjCtrlView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int barHeight = m_toolBar->sizeHint().height();
    // The toolbar takes the top strip at its preferred height, and the tree fills the rest.
    m_toolBar->setGeometry(0, 0, width(), barHeight);
    // One pixel of frame around the tree, one pixel of room inside it.
    m_tree->setGeometry(QRect(0, barHeight, width(), height() - barHeight).adjusted(1, 1, -1, -1));
}

void CObjCtrlView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // With a 1-pixel pen, the rectangle grown left and up by one pixel traces the gap left by
    // resizeEvent. In a 200-pixel-wide pane the tree spans x 1..198 and the outline covers x 0 and
    // 199.
    painter.drawRect(m_tree->geometry().adjusted(-1, -1, 0, 0));
}
