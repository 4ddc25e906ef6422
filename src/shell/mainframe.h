#pragma once

#include "commands/commandhost.h"
#include "commands/commandtable.h"
#include "documents/collectdoctmpl.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class CChildFrame;
class CDeviceCommands;
class CNetworkCommands;
class CDKSRZKDocBase;
class CDKSRZKViewBase;
class COutputWnd;
class CPrgSQLiteDBDKS;
class CRibbonBar;
class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The program's main window: ribbon, MDI area of device windows, the object tree pane and the
// message pane. It owns the one database of the run and the command table's actions.
class CMainFrame : public QMainWindow, public ICommandHost
{
    Q_OBJECT
public:
    explicit CMainFrame(const CCollectDocTmpl& templates, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Start-up steps after creation: the stored look, the database of the settings (or the
    // one given on the command line, which leaves the settings alone), the folders.
    void Initialize(const QString& dbOverride = QString());

    // Commands
    QAction* Action(int id) const;
    // Binds the work of a command; a command with a handler-less id stays disabled.
    void BindCommand(int id, std::function<void()> handler) override;
    bool IsCommandBound(int id) const;
    void UpdateCommandStates() override;
    CommandState GatherCommandState() const;

    // Database
    CPrgSQLiteDBDKS& Database() override { return *m_db; }
    bool IsDbOpen() const override;
    QString DbPath() const override { return m_dbPath; }
    // Steps 2 to 4 of creating or opening a database at the path.
    bool OpenDatabase(const QString& path);
    // Opening chosen by the user (new, open, a recent one): the settings remember the file
    // and the recent list names it first.
    bool OpenDatabaseAsUser(const QString& path);
    // A database of the recent list; one no longer there is told and leaves the list.
    void OpenRecentDatabase(const QString& path);
    QMenu* RecentMenu() const { return m_recentMenu; }
    void CloseDatabase();
    QString DbFileName() const { return m_dbFileName; }
    void OnDbCtrlNew();
    void OnDbCtrlOpen();

    // Device windows
    QMdiArea* MdiArea() const { return m_mdi; }
    CChildFrame* ActiveChildFrame() const;
    CDKSRZKDocBase* ActiveDocument() const override;
    CDKSRZKViewBase* ActiveView() const override;
    QList<CChildFrame*> ChildFrames() const;
    CChildFrame* FindDeviceWindow(int idDev) const;
    void AddChildFrame(CChildFrame* frame);
    // Closes every device window; `ask` lets a window with unwritten parameter edits ask first,
    // and false comes back when one of them stays open.
    bool CloseAllDocuments(bool ask = true);
    void CloseDeviceWindows(const QList<int>& deviceIds);
    // Opens the window of a device, or activates the one already open; nullptr for an
    // unknown model.
    CChildFrame* OpenDevice(int idDev, uint8_t typeDev, const QString& title);
    // The tree's text of the device changed: its window and document follow it.
    void RenameDeviceWindow(int idDev, const QString& title);
    // The program's title, the open database's file name and the active device's text.
    void UpdateWindowTitle();
    // Prints the active page: through the print dialog, or straight to the default printer.
    void PrintActivePage(bool direct);
    void PreviewActivePage();
    const CCollectDocTmpl& DocTemplates() const { return m_templates; }

    // Panes
    QDockWidget* TreeDock() const { return m_treeDock; }
    QDockWidget* OutputDock() const { return m_outputDock; }
    COutputWnd* OutputWnd() const { return m_output; }
    void SetTreePane(QWidget* pane);
    // The tree pane reports its device count; the status check's enabling follows it.
    void SetDeviceCount(int count);
    int DeviceCount() const { return m_deviceCount; }
    CRibbonBar* Ribbon() const { return m_ribbon; }

    // Looks
    int ApplicationLook() const { return m_look; }
    void OnApplicationLook(int id);

    // Services for the other windows
    QWidget* HostWindow() override { return this; }
    CGuiMessageSink& MessageSink() override { return m_sink; }
    CDialogRunner& DialogRunner() override { return m_dialogs; }
    QString TemplatesFolder() const override { return m_templatesFolder; }
    QString OutputFolder() const override { return m_outputFolder; }
    void SetTemplatesFolder(const QString& folder) { m_templatesFolder = folder; }
    void SetOutputFolder(const QString& folder) { m_outputFolder = folder; }
    // Takes the templates and output folders from the settings again (after the export changed them).
    void ReadFolders() override;
    std::unique_ptr<QSettings> OpenSettings() const override;
    // The network selected in the tree pane (or the selected device's).
    int SelectedNetworkId() const override;
    void GetSelectedScope(int& idObj, int& idNet, int& idDev) const override;
    double ValveStep() const { return m_valveStep; }
    void SetValveStep(double step) { m_valveStep = step; }

    void ShowAbout();
    // The device commands of the ribbon (reading, writing, clock, valve, status check, export).
    CDeviceCommands* DeviceCommands() const { return m_deviceCommands; }
    // The connection test and device scan of the selected network.
    CNetworkCommands* NetworkCommands() const { return m_networkCommands; }

signals:
    // A database was opened (the tree loads it) / is about to close (the tree empties).
    void DatabaseOpened();
    void DatabaseClosing();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Asks before a device window with unwritten parameter edits closes; true to close it.
    bool ConfirmCloseDevice(CChildFrame& frame);
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateRibbon();
    void CreatePanes();
    void CreateStatusBar();
    void BindShellCommands();
    void BindDocumentCommands();
    void SaveWindowState();
    void RestoreWindowState();
    void TogglePane(QDockWidget* dock);
    void FillRecentMenu();

    const CCollectDocTmpl& m_templates;
    CGuiMessageSink m_sink;
    CDialogRunner m_dialogs;
    std::unique_ptr<CPrgSQLiteDBDKS> m_db;
    QString m_dbFileName;
    QString m_dbPath;
    QString m_templatesFolder;
    QString m_outputFolder;
    double m_valveStep = 0.1;
    int m_look = 0;
    int m_deviceCount = 0;

    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    QActionGroup* m_lookGroup = nullptr;
    CRibbonBar* m_ribbon = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMdiArea* m_mdi = nullptr;
    QDockWidget* m_treeDock = nullptr;
    QDockWidget* m_outputDock = nullptr;
    COutputWnd* m_output = nullptr;
    QLabel* m_statusPane1 = nullptr;
    QLabel* m_statusPane2 = nullptr;
    CDeviceCommands* m_deviceCommands = nullptr;
    CNetworkCommands* m_networkCommands = nullptr;
};
