// Clock correction and full date and time setting.
#include "app/devicecommands.h"

#include "app/mainframe.h"
#include "dialogs/dlgdatetimeinput.h"
#include "dialogs/dlgservop.h"
#include "operations/opresult.h"
#include "operations/servop.h"

void CDeviceCommands::OnTimeSync()
{
    if (!BuildTask())
        return;
    // Correction needs no input. The dialog's code and last error text go to ShowOpResult, which
    // tells the user how it ended.
    CDlgServOp dlg(m_task, CServOp::OP_TIME_SYNC, &m_frame.MessageSink(), &m_frame);
    const int code = Exec(dlg);
    ShowOpResult(dlg.GetLastErrorText(), &m_frame.MessageSink(), code);
}

void CDeviceCommands::OnTimeSyncFull()
{
    if (!BuildTask())
        return;
    CDlgDateTimeInput input(&m_frame);
    // Cancelling the date input ends the command before any exchange. The chosen time and whether
    // it is the user's own reach the dialog before it runs.
    if (Exec(input) != QDialog::Accepted)
        return;
    CDlgServOp dlg(m_task, CServOp::OP_TIME_SET, &m_frame.MessageSink(), &m_frame);
    dlg.SetTimeToSet(input.GetChosenTime(), input.IsOwnTime());
    const int code = Exec(dlg);
    ShowOpResult(dlg.GetLastErrorText(), &m_frame.MessageSink(), code);
}
