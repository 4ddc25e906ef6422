// "Считать всё": everything of every device of the selected object, network or device, or of
// the whole database, with the summary at the end.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgboxreport.h"
#include "dialogs/dlgreadall.h"
#include "operations/networkrunner.h"
#include "operations/opresult.h"
#include "operations/readallreport.h"
#include "operations/readallwriter.h"
#include "operations/taskselection.h"
#include "storage/prgsqlitedbdks.h"

#include <QSettings>

void CDeviceCommands::OnReadAll()
{
    if (!m_host.IsDbOpen())
        return;
    CArrayEx<_PARAM_IO_OBJ> all;
    // A failed load ends the command silently.
    if (!m_host.Database().LoadObjTasks(all))
        return;
    int idObj = 0;
    int idNet = 0;
    int idDev = 0;
    // The tree's selection narrows the tasks, and m_objects keeps the chosen ones for the icons
    // and the report after the run.
    m_host.GetSelectedScope(idObj, idNet, idDev);
    m_objects = SelectObjTasks(all, idObj, idNet, idDev);
    if (m_objects.empty()) {
        m_host.MessageSink().ShowInfo(QStringLiteral("Нет приборов для чтения."), GetMessageCaption());
        return;
    }
    CDlgReadAll dlg(m_objects, DatabaseFilePath(m_host.Database()), &m_host.MessageSink(), m_host.HostWindow());
    dlg.GetOperation().SetParallel(ParallelNetworksSetting(*m_host.OpenSettings()));
    const int code = Exec(dlg);
    // A cancelled run still updates the icons and shows the report of what was done; only other
    // failures stop here.
    if (code != OP_RESULT_OK && code != OP_RESULT_CANCEL) {
        ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code);
        return;
    }
    // The tree's icons follow what was read, as after a status check.
    const CReadAllDevMap& devs = dlg.GetOperation().GetDevResults();
    const CReadAllNetMap& nets = dlg.GetOperation().GetNetResults();
    for (const auto* group : ListNetworks(m_objects)) {
        const auto net = nets.find(group->net.id_net_dev);
        // A network counts as failed when the run recorded it as having opened no connection.
        const bool lineFailed = net != nets.end() && net->second.opened == 0;
        for (const _PARAM_IO_DEVICE& dev : group->devices) {
            const auto it = devs.find(dev.id_dev);
            // A device with its own result is normal only when it was done and not faulty. One
            // without a result turns faulty when its line failed, and otherwise keeps its icon.
            if (it != devs.end())
                emit DeviceStateChanged(dev.id_dev, it->second.done && !it->second.faulty);
            else if (lineFailed)
                emit DeviceStateChanged(dev.id_dev, false);
        }
    }
    CDlgBoxReport report(QStringLiteral("Считать всё"),
                         BuildReadAllReportLines(m_objects, dlg.GetOperation().GetNetResults(),
                                                 dlg.GetOperation().GetDevResults()),
                         QStringLiteral("Считать всё.txt"), &m_host.MessageSink(), m_host.HostWindow());
    // The summary is shown last, after every icon has been updated.
    Exec(report);
}
