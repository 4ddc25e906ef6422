// "История настроек": the stored settings sets of the active device; a chosen one goes into the
// parameter pages as edits, to be written the usual way.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgparamhistory.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "documents/paramview.h"
#include "operations/paramhistory.h"
#include "storage/messagesink.h"

#include <algorithm>

void CDeviceCommands::OnParamHistory()
{
    CDKSRZKViewBase* view = m_host.ActiveView();
    CDKSRZKDocBase* doc = m_host.ActiveDocument();
    if (!view || !doc)
        return;
    std::vector<SParamHistorySet> sets;
    if (!LoadParamHistory(m_host.Database(), doc->GetIdDev(), sets)) {
        m_host.MessageSink().ShowError(QStringLiteral("Не удалось прочитать историю настроек из базы данных."),
                                       QStringLiteral("Ошибка"));
        return;
    }
    // Sets of another model (the device was given another model in the tree) cannot be compared.
    const int type = doc->GetTypeDev();
    sets.erase(std::remove_if(sets.begin(), sets.end(), [type](const SParamHistorySet& s) { return s.groups.type_dev != type; }),
               sets.end());
    std::optional<SParamGroupSet> current;
    if (doc->IsParamPresent())
        current = doc->GetParamGroups();
    CDlgParamHistory dlg(doc->GetDevName(), std::move(sets), current, doc->GetParamReadTime(), m_host.HostWindow());
    if (Exec(dlg) != QDialog::Accepted)
        return;
    if (view->GetActivePage() != 2)
        view->SetActivePage(2);
    if (CDKSRZKFormViewParam* page = view->ParamPage())
        page->LoadEdits(dlg.GetChosen());
    m_host.UpdateCommandStates();
}
