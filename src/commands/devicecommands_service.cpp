// Clock correction and full date and time setting.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgdatetimeinput.h"
#include "dialogs/dlgservop.h"
#include "operations/opresult.h"
#include "operations/servop.h"

void CDeviceCommands::OnTimeSync()
{
    // Only m_task is needed here; the document returned is not used.
    if (!BuildTask())
        return;
    CDlgServOp dlg(m_task, CServOp::OP_TIME_SYNC, &m_host.MessageSink(), m_host.HostWindow());
    // Without a clock set by a test, the dialog keeps its own.
    if (m_computerClock)
        dlg.SetComputerClock(m_computerClock);
    const int code = Exec(dlg);
    ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code);
}

void CDeviceCommands::OnTimeSyncFull()
{
    if (!BuildTask())
        return;
    CDlgDateTimeInput input(m_host.HostWindow());
    // Cancelling the date input ends the command before any device operation starts.
    if (Exec(input) != QDialog::Accepted)
        return;
    CDlgServOp dlg(m_task, CServOp::OP_TIME_SET, &m_host.MessageSink(), m_host.HostWindow());
    dlg.SetTimeToSet(input.GetChosenTime(), input.IsOwnTime());
    const int code = Exec(dlg);
    // Nothing follows the result message, so its return value is not needed.
    ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code);
}
