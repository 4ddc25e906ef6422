/*
 * Sets up the ribbon's device commands and the two helpers they share. The constructor binds each
 * command id to its handler on the main window, then refreshes the command states. Export opens
 * files through a stored function that defaults to the desktop's handler for a local path.
 * BuildTask rebuilds the shared task record for the active document's device, and Exec runs every
 * dialog through the window's dialog runner.
 */
#include "app/devicecommands.h"

#include "app/commandids.h"
#include "app/mainframe.h"
#include "documents/dksrzkdocbase.h"
#include "operations/devicecommands.h"
#include "storage/prgsqlitedbdks.h"

#include <QDesktopServices>
#include <QUrl>

CDeviceCommands::CDeviceCommands(CMainFrame& frame)
    : QObject(&frame), m_frame(frame),
      m_openFile([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    frame.BindCommand(ID_BUTTON_READ_CUR, [this] { OnReadActivePage(); });
    frame.BindCommand(ID_BUTTON_READ_CUR_PAR, [this] { OnReadCurVal(); });
    frame.BindCommand(ID_BUTTON_READ_ARCH_H, [this] { OnReadArchH(); });
    frame.BindCommand(ID_BUTTON_READ_PARAM, [this] { OnReadParam(); });
    frame.BindCommand(ID_BUTTON_WRITE_CUR, [this] { OnWriteParam(); });
    frame.BindCommand(ID_FILE_SAVE_CUR, [this] { OnExport(); });
    frame.BindCommand(ID_BUTTON_CTRL_FLAP, [this] { OnCtrlFlap(); });
    frame.BindCommand(ID_BUTTON_TIME_SYNC, [this] { OnTimeSync(); });
    frame.BindCommand(ID_BUTTON_TIME_SYNC_FULL, [this] { OnTimeSyncFull(); });
    frame.BindCommand(ID_BUTTON_CHECK_STAT_DEV, [this] { OnCheckStatDev(); });
    frame.UpdateCommandStates();
}

CDKSRZKDocBase* CDeviceCommands::BuildTask()
{
    CDKSRZKDocBase* doc = m_frame.ActiveDocument();
    if (!doc || !m_frame.IsDbOpen())
        return nullptr;
    // The record is reset first, so a lookup that fails partway cannot leave fields from an
    // earlier device in the task.
    m_task = CParamTaskIO();
    return ::BuildTask(m_frame.Database(), doc->GetIdDev(), m_task) ? doc : nullptr;
}

int CDeviceCommands::Exec(QDialog& dialog)
{
    return m_frame.DialogRunner().Exec(dialog);
}
