/*
 * Builds and runs the main window: the tabbed MDI area of device windows, the tree and message
 * docks, the status bar, and one QAction per command-table entry. Handlers are kept apart from
 * actions in an id-keyed map. A command is enabled only when its table rule allows it in the
 * current state and a handler is bound. UpdateCommandStates recomputes this and is called after
 * every change that could affect it: activation, pane visibility, device count, binding, or
 * opening and closing windows. Device windows are closed either through their close guard, which
 * asks about unwritten parameter edits, or unasked when devices go away or the window is
 * destroyed.
 */
#include "shell/mainframe.h"

#include "commands/commandicons.h"
#include "commands/commandids.h"
#include "commands/devicecommands.h"
#include "commands/networkcommands.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "documents/paramview.h"
#include "shell/appidentity.h"
#include "shell/appsettings.h"
#include "shell/journalpane.h"
#include "shell/mdidocumentmenu.h"
#include "shell/objctrlview_frame.h"
#include "shell/outputwnd.h"
#include "shell/windowplacement.h"
#include "shell/windowsdlg.h"
#include "operations/runningwork.h"
#include "storage/newdbfile.h"
#include "storage/prgsqlitedbdks.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"
#include "widgets/ribbonbar.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Also passed to FirstStartGeometry when no saved geometry exists.
constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 600;

} // namespace

CMainFrame::CMainFrame(const CCollectDocTmpl& templates, QWidget* parent)
    : QMainWindow(parent), m_templates(templates), m_sink(this)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(MainWindowTitle());
    setWindowIcon(AppIcon());
    setMinimumSize(kMinWidth, kMinHeight);
    // The database reports through the same message sink as the window. m_sink is already
    // constructed here because it is declared before m_db.
    m_db = std::make_unique<CPrgSQLiteDBDKS>(&m_sink);
    m_dbFileName = GetNewDBFileName(QCoreApplication::applicationFilePath());
    const QString programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    m_templatesFolder = programFolder + QStringLiteral("templates");
    m_outputFolder = programFolder + QStringLiteral("output");

    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    setCentralWidget(m_mdi);
    new CMdiDocumentMenu(m_mdi);
    // Switching tabs changes the active document. The title and the enabled commands both depend
    // on it.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        UpdateWindowTitle();
        UpdateCommandStates();
    });

    // CreateActions must come before anything that calls BindCommand or UpdateCommandStates,
    // because the latter dereferences the action of every table entry.
    CreateActions();
    CreatePanes();
    InstallObjCtrlView(*this);
    CreateRibbon();
    CreateStatusBar();
    BindShellCommands();
    BindDocumentCommands();
    m_deviceCommands = new CDeviceCommands(*this);
    // Ignored while no tree pane is installed.
    connect(m_deviceCommands, &CDeviceCommands::DeviceStateChanged, this, [this](int idDev, bool normal) {
        if (CObjCtrlView* tree = FindObjCtrlView(*this))
            tree->SetDevState(idDev, normal);
    });
    m_networkCommands = new CNetworkCommands(*this);
    connect(m_networkCommands, &CNetworkCommands::NetworkChanged, this, [this] {
        if (CObjCtrlView* tree = FindObjCtrlView(*this))
            tree->LoadTree();
    });
    // One final refresh after every handler is bound and every pane exists.
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // The window system still reports the closing to the panes; nothing here listens any more.
    for (QObject* source : std::initializer_list<QObject*>{m_treeDock, m_outputDock, m_mdi, m_output})
        source->disconnect(this);
    // The tree's own signals are also connected to this window and are cut in the same way.
    if (CObjCtrlView* pane = FindObjCtrlView(*this))
        pane->Tree()->disconnect(this);
    // Nothing is asked here, so no window can refuse. The database closes after the windows, so no
    // document still uses it.
    CloseAllDocuments(false);
    CloseDatabase();
}

void CMainFrame::Initialize(const QString& dbOverride)
{
    // The look is applied first, so the restored window appears in its stored palette.
    OnApplicationLook(AppSettings::Read(QStringLiteral("Workspace"), QStringLiteral("ApplicationLook"), kDefaultLook).toInt());
    RestoreWindowState();

    // A command-line path wins over the stored one. OpenDatabase is called directly, not
    // OpenDatabaseAsUser, so neither the settings nor the recent list change.
    const QString dbPath = !dbOverride.isEmpty()
                               ? dbOverride
                               : AppSettings::Read(QStringLiteral("Options"), QStringLiteral("FNameDB")).toString();
    if (!dbPath.isEmpty()) {
        // A stale or mistyped path must not quietly become a new, empty database: only an
        // existing file is opened at start; a new one is made through the database commands.
        if (!QFileInfo(dbPath).isFile()) {
            m_sink.ShowError(QStringLiteral("Ошибка открытия базы данных:\n\"%1\"\nОшибка:\"Файл не найден\".\n"
                                            "Дальнейшая работа не возможна!")
                                 .arg(dbPath),
                             QStringLiteral("Ошибка"));
        } else {
            OpenDatabase(dbPath);
        }
    }
    ReadFolders();
}

void CMainFrame::GetSelectedScope(int& idObj, int& idNet, int& idDev) const
{
    // With no tree pane, all three come back as 0.
    idObj = idNet = idDev = 0;
    if (const CObjCtrlView* tree = FindObjCtrlView(*this))
        tree->GetSelectedScope(idObj, idNet, idDev);
}

std::unique_ptr<QSettings> CMainFrame::OpenSettings() const
{
    // A new settings object on each call; the caller owns it.
    return std::make_unique<QSettings>(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kApplicationName));
}

void CMainFrame::ReadFolders()
{
    // An empty result keeps the previous value, which starts as the program folder's templates
    // subfolder.
    const QString templates = AppSettings::ReadExistingFolder(QStringLiteral("DirTmpl"));
    if (!templates.isEmpty())
        m_templatesFolder = templates;
    const QString output = AppSettings::ReadExistingFolder(QStringLiteral("DirOut"));
    if (!output.isEmpty()) {
        m_outputFolder = output;
    } else {
        // The documents folder where the account has one, else the home folder: an export must
        // never be proposed into a folder that is not there.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Replaces the program folder's output subfolder set in the constructor, which is never
        // used unless a setting gives it.
        m_outputFolder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
}

// ---- commands

void CMainFrame::CreateActions()
{
    for (const CommandEntry& entry : MainCommandTable()) {
        auto* action = new QAction(CommandIcon(entry.id), entry.caption, this);
        action->setData(entry.id);
        action->setCheckable(entry.checkable);
        // The prompt is split at its first newline. For a prompt "A\nB", the status tip is "A" and
        // the tooltip is "B". Without a newline, the whole prompt is the status tip and the
        // caption is the tooltip.
        const int newline = entry.prompt.indexOf(QLatin1Char('\n'));
        action->setStatusTip(newline >= 0 ? entry.prompt.left(newline) : entry.prompt);
        action->setToolTip(WithoutMnemonic(newline >= 0 ? entry.prompt.mid(newline + 1) : entry.caption));
        // A button shows the caption as it is written, dots included.
        action->setIconText(WithoutMnemonic(entry.caption));
        // The handler is looked up at trigger time, so binding after creation works and a second
        // BindCommand replaces the first. The enabled check stops a shortcut from running a
        // disabled command.
        connect(action, &QAction::triggered, this, [this, id = entry.id] {
            const auto handler = m_handlers.find(id);
            if (handler != m_handlers.end() && Action(id)->isEnabled())
                handler->second();
        });
        m_actions[entry.id] = action;
        addAction(action);
    }
    // These four ids must be in the table; Action returns nullptr otherwise.
    Action(ID_BUTTON_READ_CUR)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    Action(ID_DB_CTRL_NEW)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    Action(ID_FILE_SAVE_CUR)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Action(ID_APP_ABOUT)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    // Lets each shortcut fire from any widget inside the main window.
    for (auto& [id, action] : m_actions)
        action->setShortcutContext(Qt::WindowShortcut);

    // A QActionGroup is exclusive by default, so checking one look unchecks the others. Ids in the
    // range with no action are skipped.
    m_lookGroup = new QActionGroup(this);
    for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_WINDOWS_7; ++id)
        if (QAction* look = Action(id))
            m_lookGroup->addAction(look);
}

QAction* CMainFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    // nullptr for an id that is not in the command table.
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::BindCommand(int id, std::function<void()> handler)
{
    // Refreshing at once lets the newly bound command become enabled without waiting for another
    // event.
    m_handlers[id] = std::move(handler);
    UpdateCommandStates();
}

bool CMainFrame::IsCommandBound(int id) const { return m_handlers.count(id) != 0; }

CommandState CMainFrame::GatherCommandState() const
{
    CommandState state;
    state.dbOpen = IsDbOpen();
    state.deviceCount = m_deviceCount;
    state.selectedNet = SelectedNetworkId();
    if (const CDKSRZKDocBase* doc = ActiveDocument()) {
        state.activeDoc = true;
        state.activeModel = doc->GetTypeDev();
        // With no view, both flags keep their CommandState defaults.
        if (const CDKSRZKViewBase* view = ActiveView()) {
            state.canWriteParam = view->CanWriteParam();
            state.canExport = view->CanExport();
        }
    }
    return state;
}

void CMainFrame::UpdateCommandStates()
{
    const CommandState state = GatherCommandState();
    for (const CommandEntry& entry : MainCommandTable()) {
        QAction* action = Action(entry.id);
        // Both conditions are required. A command its rule allows stays grey while it has no
        // handler.
        action->setEnabled(IsCommandEnabled(entry.rule, state) && IsCommandBound(entry.id));
    }
    // Check marks mirror the real visibility, so a dock hidden by its own close button also clears
    // its mark.
    if (m_treeDock)
        Action(ID_VIEW_TREEOBJCTRL)->setChecked(m_treeDock->isVisible());
    if (m_outputDock)
        Action(ID_VIEW_OUTPUTWND)->setChecked(m_outputDock->isVisible());
    Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible());
    // m_look starts at 0, which has no action, so no look is checked until OnApplicationLook sets
    // it.
    if (QAction* look = Action(m_look))
        look->setChecked(true);
}

void CMainFrame::BindShellCommands()
{
    BindCommand(ID_DB_CTRL_NEW, [this] { OnDbCtrlNew(); });
    BindCommand(ID_DB_CTRL_OPEN, [this] { OnDbCtrlOpen(); });
    BindCommand(ID_APP_ABOUT, [this] { ShowAbout(); });
    BindCommand(ID_APP_EXIT, [this] { close(); });
    BindCommand(ID_FILE_CLOSE, [this] {
        // Closing goes through the frame's close guard, which may still refuse.
        if (QMdiSubWindow* window = m_mdi->activeSubWindow())
            window->close();
    });
    BindCommand(ID_WINDOW_MANAGER, [this] {
        CWindowsDlg dialog(m_mdi, this);
        m_dialogs.Exec(dialog);
    });
    BindCommand(ID_VIEW_TREEOBJCTRL, [this] { TogglePane(m_treeDock); });
    BindCommand(ID_VIEW_OUTPUTWND, [this] { TogglePane(m_outputDock); });
    BindCommand(ID_VIEW_STATUS_BAR, [this] {
        statusBar()->setVisible(!statusBar()->isVisible());
        UpdateCommandStates();
    });
    for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_WINDOWS_7; ++id)
        if (Action(id))
            BindCommand(id, [this, id] { OnApplicationLook(id); });
}

// raise brings a tabbed dock to the front tab. Focus then moves into its content so the keyboard
// reaches it at once.
void CMainFrame::TogglePane(QDockWidget* dock)
{
    if (dock->isVisible()) {
        dock->hide();
    } else {
        dock->show();
        dock->raise();
        if (QWidget* content = dock->widget())
            content->setFocus();
    }
    UpdateCommandStates();
}

// ---- panes and bars

void CMainFrame::CreatePanes()
{
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    m_treeDock = new QDockWidget(QStringLiteral("Объекты управления"), this);
    // restoreState matches docks by object name, so changing these names loses the saved layout.
    m_treeDock->setObjectName(QStringLiteral("pane310"));
    // A placeholder until SetTreePane puts in the real pane.
    m_treeDock->setWidget(new QWidget(m_treeDock));
    m_treeDock->setMinimumWidth(200);
    addDockWidget(Qt::LeftDockWidgetArea, m_treeDock);

    m_outputDock = new QDockWidget(QStringLiteral("Выпуск"), this);
    m_outputDock->setObjectName(QStringLiteral("pane149"));
    // The pane receives the message sink by reference, and it outlives the pane as a member of
    // this window.
    m_output = new COutputWnd(m_sink, m_outputDock);
    m_outputDock->setWidget(m_output);
    m_outputDock->setMinimumHeight(100);
    addDockWidget(Qt::BottomDockWidgetArea, m_outputDock);
    // Every operation ends with its log line in the status bar's message pane for 10 s.
    connect(m_output->Journal(), &CJournalPane::EntryAdded, this,
            [this](const QString& line) { statusBar()->showMessage(line, 10000); });
    connect(m_output, &COutputWnd::HideRequested, this, [this] {
        m_outputDock->hide();
        UpdateCommandStates();
    });
    // Wide enough for a device's text with its address and serial under its object and network.
    const int treeIndents = 3 * 20 + 16 + 24;
    const int treeWidth = fontMetrics().horizontalAdvance(QStringLiteral("RZK-04M-03 001 № DEMO01")) + treeIndents + 24;
    resizeDocks({m_treeDock}, {std::max(220, treeWidth)}, Qt::Horizontal);
    resizeDocks({m_outputDock}, {110}, Qt::Vertical);
    // Covers hiding and showing by the dock's own controls, not only through TogglePane.
    for (QDockWidget* dock : {m_treeDock, m_outputDock})
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandStates(); });
}

void CMainFrame::SetTreePane(QWidget* pane)
{
    QWidget* old = m_treeDock->widget();
    m_treeDock->setWidget(pane);
    // Deleted later, because the old pane may still be handling an event. Passing the same pane
    // again deletes nothing.
    if (old && old != pane)
        old->deleteLater();
}

void CMainFrame::SetDeviceCount(int count)
{
    m_deviceCount = count;
    UpdateCommandStates();
}

void CMainFrame::CreateStatusBar()
{
    // Permanent widgets sit on the right and are not covered by temporary status messages.
    m_statusPane1 = new QLabel(QStringLiteral("Панель 1"), this);
    m_statusPane2 = new QLabel(QStringLiteral("Панель 2"), this);
    statusBar()->addPermanentWidget(m_statusPane1);
    statusBar()->addPermanentWidget(m_statusPane2);
}

// ---- device windows

CChildFrame* CMainFrame::ActiveChildFrame() const
{
    QMdiSubWindow* window = m_mdi->activeSubWindow();
    // activeSubWindow is null while the main window is not active. currentSubWindow still returns
    // the last active one, so commands keep their target.
    if (!window && !m_mdi->subWindowList().isEmpty())
        window = m_mdi->currentSubWindow();
    // nullptr for a sub-window that is not a device frame.
    return qobject_cast<CChildFrame*>(window);
}

CDKSRZKDocBase* CMainFrame::ActiveDocument() const
{
    const CChildFrame* frame = ActiveChildFrame();
    return frame ? frame->GetDocument() : nullptr;
}

CDKSRZKViewBase* CMainFrame::ActiveView() const
{
    const CChildFrame* frame = ActiveChildFrame();
    return frame ? frame->GetView() : nullptr;
}

QList<CChildFrame*> CMainFrame::ChildFrames() const
{
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        if (auto* frame = qobject_cast<CChildFrame*>(window))
            frames.append(frame);
    return frames;
}

CChildFrame* CMainFrame::FindDeviceWindow(int idDev) const
{
    // Returns the first frame whose document has the id. The document of each frame is assumed to
    // be non-null.
    for (CChildFrame* frame : ChildFrames())
        if (frame->GetDocument()->GetIdDev() == idDev)
            return frame;
    return nullptr;
}

void CMainFrame::AddChildFrame(CChildFrame* frame)
{
    m_mdi->addSubWindow(frame);
    // Every close through close() now asks ConfirmCloseDevice first.
    frame->SetCloseGuard([this](CChildFrame& child) { return ConfirmCloseDevice(child); });
    connect(frame->GetView(), &CDKSRZKViewBase::CommandStateChanged, this, &CMainFrame::UpdateCommandStates);
    // Queued, so the refresh runs from the event loop after the deletion has finished.
    connect(frame, &QObject::destroyed, this, [this] {
        UpdateCommandStates();
        UpdateWindowTitle();
    }, Qt::QueuedConnection);
    frame->show();
    m_mdi->setActiveSubWindow(frame);
    UpdateCommandStates();
    UpdateWindowTitle();
}

bool CMainFrame::CloseAllDocuments(bool ask)
{
    // Guards against calls made before the MDI area exists.
    if (!m_mdi)
        return true;
    // ChildFrames returns a copy, so deleting frames while looping is allowed. When one frame
    // refuses, the frames before it are already closed and deleted.
    for (CChildFrame* frame : ChildFrames()) {
        if (!ask) {
            frame->CloseUnasked();
        } else if (!frame->close()) {
            UpdateCommandStates();
            return false;
        }
        delete frame;
    }
    UpdateCommandStates();
    return true;
}

bool CMainFrame::ConfirmCloseDevice(CChildFrame& frame)
{
    // A window without a parameter page, or with no unwritten edits, closes without asking.
    const CDKSRZKFormViewParam* param = frame.GetView() ? frame.GetView()->ParamPage() : nullptr;
    if (!param || !param->HasUnwrittenEdits())
        return true;
    // Activated first, so the user sees which window the question is about.
    m_mdi->setActiveSubWindow(&frame);
    return m_sink.AskYesNo(QStringLiteral("Изменённые параметры не записаны в прибор.\nЗакрыть окно без записи?"),
                           frame.windowTitle());
}

void CMainFrame::CloseDeviceWindows(const QList<int>& deviceIds)
{
    for (CChildFrame* frame : ChildFrames()) {
        if (deviceIds.contains(frame->GetDocument()->GetIdDev())) {
            // Closed without asking, even when parameter edits are unwritten.
            frame->CloseUnasked();
            delete frame;
        }
    }
    UpdateCommandStates();
}

// ---- window life

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // An operation or an export still works on a device window and the database: they
    // end first, by their own Cancel.
    if (CRunningWork::Count() > 0) {
        // Ignoring the event keeps the window open. Neither the state nor the database is touched
        // in this case.
        event->ignore();
        m_sink.ShowInfo(QStringLiteral("Идёт обмен с прибором или экспорт данных.\n"
                                       "Программу можно закрыть после его окончания."),
                        QStringLiteral("Сообщение"));
        return;
    }
    // Saved before the windows are asked, so the layout is stored even if a window then refuses
    // and the program stays open.
    SaveWindowState();
    if (!CloseAllDocuments()) {
        event->ignore();
        return;
    }
    // Reached only after every device window has closed.
    CloseDatabase();
    event->accept();
}

void CMainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && m_output) {
        // The three lists are set explicitly; List may return nullptr for an index.
        for (int i = 0; i < 3; ++i)
            if (COutputList* list = m_output->List(i))
                list->setFont(font());
    }
    QMainWindow::changeEvent(event);
}

void CMainFrame::SaveWindowState()
{
    AppSettings::Write(QStringLiteral("Workspace"), QStringLiteral("WindowGeometry"), saveGeometry());
    AppSettings::Write(QStringLiteral("Workspace"), QStringLiteral("WindowState"), saveState());
    AppSettings::Write(QStringLiteral("Workspace"), QStringLiteral("RibbonCategory"), m_ribbon->ActiveCategory());
    AppSettings::Write(QStringLiteral("Workspace"), QStringLiteral("StatusBar"), statusBar()->isVisible());
}

void CMainFrame::RestoreWindowState()
{
    const QByteArray geometry = AppSettings::Read(QStringLiteral("Workspace"), QStringLiteral("WindowGeometry")).toByteArray();
    // Without a saved geometry, the size on first start comes from the primary screen's free area
    // and the minimum size.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(FirstStartGeometry(screen->availableGeometry(), minimumSize()));
    const QByteArray state = AppSettings::Read(QStringLiteral("Workspace"), QStringLiteral("WindowState")).toByteArray();
    if (!state.isEmpty())
        restoreState(state);
    m_ribbon->SetActiveCategory(AppSettings::Read(QStringLiteral("Workspace"), QStringLiteral("RibbonCategory"), 0).toInt());
    // Defaults: category 0 and a visible status bar. The refresh afterwards sets the status bar's
    // check mark to match.
    statusBar()->setVisible(AppSettings::Read(QStringLiteral("Workspace"), QStringLiteral("StatusBar"), true).toBool());
    UpdateCommandStates();
}
