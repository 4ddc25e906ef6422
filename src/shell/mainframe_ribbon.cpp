/*
 * Builds the ribbon menu bar from the window's command actions and handles look changes and the
 * About box. CreateRibbon fills the application menu (storage submenu, recent databases, save,
 * close, exit), the quick-access row, three categories of panels, and a style menu and About at
 * the right of the tab row. Nearly every control reuses the action returned by Action(id), so
 * enabling and checking are shared with every other place that shows the same command. MakeMenu
 * and AddProxy are local helpers for drop-down menus and for entries that need their own text.
 * OnApplicationLook applies a look, resets fonts and the MDI background, saves the choice and
 * refreshes command states.
 */
#include "shell/mainframe.h"

#include "commands/commandids.h"
#include "shell/aboutdlg.h"
#include "shell/appsettings.h"
#include "shell/looks.h"
#include "shell/outputwnd.h"
#include "widgets/ribbonbar.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace {

// A null entry in actions becomes a separator, so callers can write {a, nullptr, b}. The menu is
// owned by parent.
QMenu* MakeMenu(QWidget* parent, const QList<QAction*>& actions)
{
    auto* menu = new QMenu(parent);
    for (QAction* action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    return menu;
}

// A menu entry with its own text that runs a command and follows its enabling.
QAction* AddProxy(QMenu* menu, QAction* command, const QString& text)
{
    // Icon and tips are copied once; afterwards only enabling is kept in sync through changed.
    // Later icon or text changes of the command don't reach the proxy.
    QAction* proxy = menu->addAction(command->icon(), text);
    proxy->setToolTip(command->toolTip());
    proxy->setStatusTip(command->statusTip());
    proxy->setEnabled(command->isEnabled());
    // Triggering the proxy triggers the command, so the command's own handlers run; the proxy has
    // no handler of its own.
    QObject::connect(proxy, &QAction::triggered, command, &QAction::trigger);
    QObject::connect(command, &QAction::changed, proxy, [proxy, command] { proxy->setEnabled(command->isEnabled()); });
    return proxy;
}

} // namespace

void CMainFrame::CreateRibbon()
{
    m_ribbon = new CRibbonBar(this);
    setMenuWidget(m_ribbon);

    // Application button "Файл"
    auto* appMenu = new QMenu(m_ribbon);
    appMenu->setObjectName(QStringLiteral("applicationMenu"));
    // The storage submenu takes the open-database action's icon, which is read without a null
    // check, so that action must exist by now.
    QMenu* storage = appMenu->addMenu(Action(ID_DB_CTRL_OPEN)->icon(), QStringLiteral("Хранение данных"));
    storage->setObjectName(QStringLiteral("storageMenu"));
    storage->setToolTipsVisible(true);
    // The section's label is a widget of its own: the menu is as wide as the label needs (a
    // style's section header may be cut at the width of the items).
    const QString storageLabel = QStringLiteral("Создание и открытие баз данных программы");
    auto* header = new QWidgetAction(storage);
    header->setText(storageLabel);
    // The label is created without a parent; setDefaultWidget hands its ownership to the widget
    // action.
    auto* headerLabel = new QLabel(storageLabel);
    headerLabel->setObjectName(QStringLiteral("storageMenuHeader"));
    QFont bold = headerLabel->font();
    bold.setBold(true);
    headerLabel->setFont(bold);
    headerLabel->setContentsMargins(8, 4, 8, 4);
    header->setDefaultWidget(headerLabel);
    storage->addAction(header);
    // The proxies give the storage entries longer texts than the actions' own while running the
    // same commands.
    AddProxy(storage, Action(ID_DB_CTRL_NEW), QStringLiteral("Создать новую базу данных"));
    AddProxy(storage, Action(ID_DB_CTRL_OPEN), QStringLiteral("Открыть базу данных"));
    m_recentMenu = appMenu->addMenu(QStringLiteral("Последние базы данных"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    // FillRecentMenu runs after m_recentMenu is assigned, because it fills that member.
    FillRecentMenu();
    AddProxy(appMenu, Action(ID_FILE_SAVE_CUR), QStringLiteral("&Сохранить"));
    AddProxy(appMenu, Action(ID_FILE_CLOSE), QStringLiteral("&Закрыть"));
    appMenu->addSeparator();
    AddProxy(appMenu, Action(ID_APP_EXIT), QStringLiteral("В&ыход"));
    m_ribbon->SetApplicationButton(QStringLiteral("Файл"), appMenu);

    // Quick-access buttons use the actions directly and show their own icons and states.
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT_DIRECT})
        m_ribbon->AddQuickAccessAction(Action(id));

    // "Главная"
    CRibbonCategory* home = m_ribbon->AddCategory(QStringLiteral("Главная"));
    CRibbonPanel* data = home->AddPanel(QStringLiteral("Данные прибора"));
    // The large button runs the read-current command; its drop-down offers the related reads.
    data->AddLargeButton(Action(ID_BUTTON_READ_CUR),
                         MakeMenu(data, {Action(ID_BUTTON_READ_CUR_PAR), Action(ID_BUTTON_READ_ARCH_H),
                                         Action(ID_BUTTON_READ_PARAM)}));
    data->AddLargeButton(Action(ID_BUTTON_READ_ALL));
    data->AddLargeButton(Action(ID_BUTTON_SET_DIAP_RD));
    data->AddSeparator();
    data->AddLargeButton(Action(ID_BUTTON_WRITE_CUR));
    data->AddLargeButton(Action(ID_BUTTON_PARAM_HISTORY));
    data->AddLargeButton(Action(ID_BUTTON_VISIT_REPORT));
    CRibbonPanel* save = home->AddPanel(QStringLiteral("Сохранить"));
    save->AddLargeButton(Action(ID_FILE_SAVE_CUR));
    save->AddSmallButton(Action(ID_EDIT_COPY));
    CRibbonPanel* find = home->AddPanel(QStringLiteral("Найти"));
    find->AddSmallButton(Action(ID_EDIT_FIND));
    find->AddSmallButton(Action(ID_EDIT_REPEAT));
    CRibbonPanel* window = home->AddPanel(QStringLiteral("Окно"));
    window->AddLargeButton(Action(ID_WINDOW_MANAGER), MakeMenu(window, {Action(ID_WINDOW_NEW)}));

    // "Сервис"
    CRibbonCategory* service = m_ribbon->AddCategory(QStringLiteral("Сервис"));
    CRibbonPanel* functions = service->AddPanel(QStringLiteral("Сервисные функции"));
    functions->AddLargeButton(Action(ID_BUTTON_TIME_SYNC), MakeMenu(functions, {Action(ID_BUTTON_TIME_SYNC_FULL)}));
    functions->AddLargeButton(Action(ID_BUTTON_SET_NET_ADDR));
    functions->AddLargeButton(Action(ID_BUTTON_SET_PARAM_COM), MakeMenu(functions, {Action(ID_BUTTON_SET_PARAM_COM_STD)}));
    functions->AddLargeButton(Action(ID_BUTTON_CTRL_FLAP));
    functions->AddSeparator();
    functions->AddLargeButton(Action(ID_BUTTON_CHECK_STAT_DEV));
    functions->AddSeparator();
    functions->AddLargeButton(Action(ID_NET_CHECK_LINK));
    functions->AddLargeButton(Action(ID_NET_SCAN));

    // "Вид"
    CRibbonCategory* view = m_ribbon->AddCategory(QStringLiteral("Вид"));
    CRibbonPanel* panes = view->AddPanel(QStringLiteral("Вид"));
    // Each check box is bound to an action that toggles a pane or the status bar, and follows that
    // action's checked state.
    panes->AddCheckBox(Action(ID_VIEW_TREEOBJCTRL));
    panes->AddCheckBox(Action(ID_VIEW_OUTPUTWND));
    panes->AddCheckBox(Action(ID_VIEW_STATUS_BAR));

    // Right of the tab row: "Стиль" and About.
    auto* styles = new QMenu(m_ribbon);
    styles->setObjectName(QStringLiteral("styleMenu"));
    // The style menu lists one action for each look id from kFirstOfferedLook to kLastOfferedLook
    // inclusive.
    for (int id = kFirstOfferedLook; id <= kLastOfferedLook; ++id)
        styles->addAction(Action(id));
    m_ribbon->AddTabRowMenu(QStringLiteral("Стиль"), styles);
    m_ribbon->AddTabRowAction(Action(ID_APP_ABOUT));
}

void CMainFrame::OnApplicationLook(int id)
{
    // The wait cursor covers the restyling. No return comes before restoreOverrideCursor at the
    // end, so the cursor is always restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_look = id;
    // ApplyLook runs only when the process has a QApplication, not just a core application.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ApplyLook(*app, id);
    if (m_output) {
        // The three placeholder lists (tabs 2 to 4 of the output pane) get the new application
        // font set explicitly.
        for (int i = 0; i < 3; ++i)
            if (COutputList* list = m_output->List(i))
                list->setFont(QApplication::font());
    }
    // The MDI background is taken from the Dark brush of the palette that the new look set.
    m_mdi->setBackground(QApplication::palette().brush(QPalette::Dark));
    // The id is saved under Workspace/ApplicationLook.
    AppSettings::Write(QStringLiteral("Workspace"), QStringLiteral("ApplicationLook"), id);
    UpdateCommandStates();
    QApplication::restoreOverrideCursor();
}

void CMainFrame::ShowAbout()
{
    CAboutDlg about(this);
    m_dialogs.Exec(about);
}
