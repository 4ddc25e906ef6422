/*
 * Binds the two network commands to the host. Each command loads the device group of the network
 * selected in the tree from the open database and runs a modal dialog over it. When the dialog
 * reports that the network changed, the command emits NetworkChanged.
 */
#include "commands/networkcommands.h"

#include "commands/commandhost.h"
#include "commands/commandids.h"
#include "dialogs/dlgnetprogress.h"
#include "dialogs/dlgpingresult.h"
#include "dialogs/dlgscannet.h"
#include "operations/opresult.h"
#include "operations/scanstore.h"
#include "storage/prgsqlitedbdks.h"

// Parented to the host window so Qt deletes it with that window; m_host is a reference, so the
// host must outlive this object.
CNetworkCommands::CNetworkCommands(ICommandHost& host) : QObject(host.HostWindow()), m_host(host)
{
    m_host.BindCommand(ID_NET_CHECK_LINK, [this] { OnCheckLink(); });
    m_host.BindCommand(ID_NET_SCAN, [this] { OnScan(); });
}

void CNetworkCommands::OnCheckLink()
{
    _PARAM_IO_NET_DEVICE_GROUP group;
    // Without an open database, or when the selected network's group fails to load, the command
    // does nothing.
    if (!m_host.IsDbOpen() || !LoadNetworkGroup(m_host.Database(), m_host.SelectedNetworkId(), group))
        return;
    CDlgPingNet progress(group, &m_host.MessageSink(), m_host.HostWindow());
    const int code = m_host.DialogRunner().Exec(progress);
    // A false from ShowOpResult ends the command, so the result dialog only follows a finished
    // ping run.
    if (!ShowOpResult(progress.GetLastErrorText(), &m_host.MessageSink(), code))
        return;
    // The result dialog gets the finished operation together with the database, and its
    // IsNetChanged is what decides the signal.
    CDlgPingResult result(progress.Op(), group, m_host.Database(), m_host.MessageSink(), m_host.HostWindow());
    m_host.DialogRunner().Exec(result);
    if (result.IsNetChanged())
        emit NetworkChanged();
}

void CNetworkCommands::OnScan()
{
    _PARAM_IO_NET_DEVICE_GROUP group;
    if (!m_host.IsDbOpen() || !LoadNetworkGroup(m_host.Database(), m_host.SelectedNetworkId(), group))
        return;
    CDlgScanNet dialog(group, m_host.Database(), m_host.MessageSink(), m_host.DialogRunner(), m_host.HostWindow());
    m_host.DialogRunner().Exec(dialog);
    // Checked however the dialog was closed.
    if (dialog.IsNetChanged())
        emit NetworkChanged();
}
