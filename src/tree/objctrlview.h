#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

class CDialogRunner;
class CGuiMessageSink;
class CObjTreeStore;
class CStoringDialog;
class CPrgSQLiteDBDKS;
class CViewTreeObjCtrl;
class QAction;
class QMenu;
class QToolBar;
class QTreeWidgetItem;

// The pane "Объекты управления": the tree of the database's objects, networks and devices with
// its toolbar, context menus and commands. Adding, changing and deleting run the property
// dialogs and the tree records of the database; what the database refuses is told to the user
// and the tree is read again, so it always shows what the file holds.
class CObjCtrlView : public QWidget
{
    Q_OBJECT

public:
    // Opens a device's window: its id, model code and the item's text as the title.
    using OpenDeviceHandler = std::function<void(int idDev, uint8_t typeDev, const QString& title)>;
    // Closes the windows of the devices, without asking.
    using CloseDevicesHandler = std::function<void(const QList<int>& deviceIds)>;

    // Context menus by their resource ids.
    enum EMenu : int
    {
        MENU_OBJ = 318,
        MENU_PANE = 319,
        MENU_NET = 327,
        MENU_DEV = 328,
    };

    CObjCtrlView(CGuiMessageSink& sink, CDialogRunner& dialogs, QWidget* parent = nullptr);
    ~CObjCtrlView() override;

    // The database the pane works on; null or closed means none, and empties the tree.
    void SetDatabase(CPrgSQLiteDBDKS* db);
    void SetOpenDeviceHandler(OpenDeviceHandler handler);
    void SetCloseDevicesHandler(CloseDevicesHandler handler);
    // Copies the settings of a device (its id) into another one of its model.
    void SetCopySettingsHandler(std::function<void(int idDev)> handler);
    // The visit report of an object or a device (level 0 or 2 of the tree, its id and text).
    using VisitReportHandler = std::function<void(int level, int id, const QString& text)>;
    void SetVisitReportHandler(VisitReportHandler handler);

    // Reads the whole tree from the database (empties it when none is open), fully expanded.
    void LoadTree();
    // Marks the device's item normal or faulty.
    void SetDevState(int idDev, bool normal);

    CViewTreeObjCtrl* Tree() const { return m_tree; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QAction* Action(int id) const;
    int GetDevCount() const;
    // What the selected item stands for: an object, a network or a device (its id, the
    // others 0); all 0 with nothing selected.
    void GetSelectedScope(int& idObj, int& idNet, int& idDev) const;
    // Builds one of the context menus (the caller owns it).
    QMenu* CreateContextMenu(int menuId, QWidget* parent) const;
    // Commands of the main window that work on the selected network; the network menu shows
    // them below its own.
    void AddNetworkCommands(const QList<QAction*>& actions) { m_netCommands += actions; }
    // The selected network, or the network of the selected device; 0 for none.
    int SelectedNetworkId() const;

    // Enables the commands by the database and the selection.
    void UpdateCommandStates();

signals:
    void DevCountChanged(int count);
    // The device dialog changed the text of a device's item (address or serial).
    void DeviceTextChanged(int idDev, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateActions();
    void CreateToolBar();
    void Bind(int id, const QString& text, const QString& prompt, void (CObjCtrlView::*handler)());
    bool IsDbOpen() const;
    QTreeWidgetItem* Selected() const;
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos, bool fromKeyboard);

    // Commands
    void OnAddObj();
    void OnAddNet();
    void OnAddDev();
    void OnAdd();
    void OnDelete();
    void OnProperties();
    void OnOpenDev();
    void OnCopySettings();
    void OnVisitReport();
    void OnChangeObj();
    void OnChangeNet();
    void OnChangeDev();
    void OnDeleteObj() { DeleteItem(0); }
    void OnDeleteNet() { DeleteItem(1); }
    void OnDeleteDev() { DeleteItem(2); }
    void DeleteItem(int level);
    bool RunDialog(QDialog& dialog);
    // Runs a property dialog whose OK stores its input through `store`; a refused store is told
    // and keeps the dialog open. True once stored; a dialog cancelled after a refusal reads the
    // tree again.
    bool RunStoringDialog(CStoringDialog& dialog, const std::function<bool(CObjTreeStore&)>& store);
    // Tells why the store refused an edit and reads the tree again.
    void ReportStoreFailure(const CObjTreeStore& store);
    void ShowStoreFailure(const CObjTreeStore& store);
    void ShowStoredTree();
    void SelectItem(QTreeWidgetItem* item);

    CGuiMessageSink& m_sink;
    CDialogRunner& m_dialogs;
    CPrgSQLiteDBDKS* m_db = nullptr;
    OpenDeviceHandler m_openDevice;
    std::function<void(int idDev)> m_copySettings;
    VisitReportHandler m_visitReport;
    CloseDevicesHandler m_closeDevices;
    CViewTreeObjCtrl* m_tree = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QAction*> m_netCommands;
    bool m_loading = false;
};
