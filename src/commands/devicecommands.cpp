/*
 * Constructs the device commands, whose object the host window owns, and binds each ribbon id to
 * its handler. It also holds the helpers every command shares: BuildTask prepares m_task for the
 * active document's device, and Exec runs each operation window through the host's dialog runner.
 */
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "commands/commandids.h"
#include "documents/dksrzkdocbase.h"
#include "operations/devicecommands.h"
#include "storage/prgsqlitedbdks.h"


CDeviceCommands::CDeviceCommands(ICommandHost& host)
    : QObject(host.HostWindow()), m_host(host),
      m_openFile(DesktopFileOpener(this))
{
    host.BindCommand(ID_BUTTON_READ_CUR, [this] { OnReadActivePage(); });
    host.BindCommand(ID_BUTTON_READ_CUR_PAR, [this] { OnReadCurVal(); });
    host.BindCommand(ID_BUTTON_READ_ARCH_H, [this] { OnReadArchH(); });
    host.BindCommand(ID_BUTTON_READ_PARAM, [this] { OnReadParam(); });
    host.BindCommand(ID_BUTTON_WRITE_CUR, [this] { OnWriteParam(); });
    host.BindCommand(ID_BUTTON_PARAM_HISTORY, [this] { OnParamHistory(); });
    host.BindCommand(ID_BUTTON_VISIT_REPORT, [this] { OnVisitReport(); });
    host.BindCommand(ID_FILE_SAVE_CUR, [this] { OnExport(); });
    host.BindCommand(ID_BUTTON_CTRL_FLAP, [this] { OnCtrlFlap(); });
    host.BindCommand(ID_BUTTON_TIME_SYNC, [this] { OnTimeSync(); });
    host.BindCommand(ID_BUTTON_TIME_SYNC_FULL, [this] { OnTimeSyncFull(); });
    host.BindCommand(ID_BUTTON_CHECK_STAT_DEV, [this] { OnCheckStatDev(); });
    host.BindCommand(ID_BUTTON_READ_ALL, [this] { OnReadAll(); });
    // The states are refreshed now that the handlers are bound, because a command that needs a
    // handler is enabled only while one is bound.
    host.UpdateCommandStates();
}

CDKSRZKDocBase* CDeviceCommands::BuildTask()
{
    CDKSRZKDocBase* doc = m_host.ActiveDocument();
    if (!doc || !m_host.IsDbOpen())
        return nullptr;
    // The task is cleared first so that a failed build leaves no task of an earlier device behind.
    m_task = CParamTaskIO();
    return ::BuildTask(m_host.Database(), doc->GetIdDev(), m_task) ? doc : nullptr;
}

int CDeviceCommands::Exec(QDialog& dialog)
{
    return m_host.DialogRunner().Exec(dialog);
}
