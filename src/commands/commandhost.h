#pragma once

#include "widgets/dialogrunner.h"
#include "widgets/guimessagesink.h"

#include <QString>

#include <functional>
#include <memory>

class CDKSRZKDocBase;
class CDKSRZKViewBase;
class CPrgSQLiteDBDKS;
class QSettings;
class QWidget;

// What the device commands need of the window that carries them: its commands, its active
// device window, its database, its message boxes and dialogs, and its folders. The main
// window implements it; the commands know nothing else of it.
class ICommandHost
{
public:
    virtual ~ICommandHost() = default;

    // The window the commands' dialogs belong to.
    virtual QWidget* HostWindow() = 0;
    virtual void BindCommand(int id, std::function<void()> handler) = 0;
    virtual void UpdateCommandStates() = 0;

    virtual CDKSRZKDocBase* ActiveDocument() const = 0;
    virtual CDKSRZKViewBase* ActiveView() const = 0;

    virtual CPrgSQLiteDBDKS& Database() = 0;
    virtual bool IsDbOpen() const = 0;
    // The file of the open database, for workers that open a connection of their own.
    virtual QString DbPath() const = 0;

    virtual CGuiMessageSink& MessageSink() = 0;
    virtual CDialogRunner& DialogRunner() = 0;

    virtual QString TemplatesFolder() const = 0;
    virtual QString OutputFolder() const = 0;
    // Takes the templates and output folders from the settings again (after the export changed them).
    virtual void ReadFolders() = 0;
    // The program's per-user settings, for dialogs that keep their own values there.
    virtual std::unique_ptr<QSettings> OpenSettings() const = 0;
    // The network selected in the tree, or the network of the selected device; 0 for none.
    virtual int SelectedNetworkId() const { return 0; }
    // The object, network or device selected in the object tree (the others 0); all 0 when
    // nothing is selected.
    virtual void GetSelectedScope(int& idObj, int& idNet, int& idDev) const { idObj = idNet = idDev = 0; }
};
