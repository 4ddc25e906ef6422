// The status check of every device of the database and its report.
#include "app/devicecommands.h"

#include "app/mainframe.h"
#include "dialogs/dlgcheckstatdev.h"
#include "dialogs/dlgreportstatdev.h"
#include "operations/opresult.h"
#include "storage/prgsqlitedbdks.h"

void CDeviceCommands::OnCheckStatDev()
{
    if (!m_frame.IsDbOpen())
        return;
    // The list is emptied first so objects from an earlier check do not remain when LoadObjTasks
    // fills it again.
    m_objects.clear();
    if (!m_frame.Database().LoadObjTasks(m_objects))
        return;
    CDlgCheckStatDev check(m_objects, &m_frame.MessageSink(), &m_frame);
    const int code = Exec(check);
    // Icons and the report follow only when ShowOpResult accepts the outcome.
    if (!ShowOpResult(check.GetLastErrorText(), &m_frame.MessageSink(), code))
        return;
    for (const auto& [idDev, result] : check.GetDevResults())
        emit DeviceStateChanged(idDev, result.answered != 0 && result.state == 0);
    CDlgReportStatDev report(m_objects, check.GetNetResults(), check.GetDevResults(), &m_frame.MessageSink(), &m_frame);
    Exec(report);
}
