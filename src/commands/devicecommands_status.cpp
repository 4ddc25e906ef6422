// The status check of every device of the database and its report.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgcheckstatdev.h"
#include "dialogs/dlgreportstatdev.h"
#include "operations/networkrunner.h"
#include "operations/opresult.h"
#include "storage/prgsqlitedbdks.h"

#include <QSettings>

void CDeviceCommands::OnCheckStatDev()
{
    if (!m_host.IsDbOpen())
        return;
    // The list is cleared first so that no tasks from an earlier command remain in the list shared
    // with OnReadAll.
    m_objects.clear();
    if (!m_host.Database().LoadObjTasks(m_objects))
        return;
    CDlgCheckStatDev check(m_objects, &m_host.MessageSink(), m_host.HostWindow());
    check.SetParallel(ParallelNetworksSetting(*m_host.OpenSettings()));
    const int code = Exec(check);
    if (!ShowOpResult(check.GetLastErrorText(), &m_host.MessageSink(), code))
        return;
    // A device with a result is normal only when it answered and its state is 0; a device without
    // a result keeps its icon.
    for (const auto& [idDev, result] : check.GetDevResults())
        emit DeviceStateChanged(idDev, result.answered != 0 && result.state == 0);
    // The report uses the same task list and results that the icons came from.
    CDlgReportStatDev report(m_objects, check.GetNetResults(), check.GetDevResults(), &m_host.MessageSink(), m_host.HostWindow());
    Exec(report);
}
