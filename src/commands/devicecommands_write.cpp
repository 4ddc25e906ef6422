// Writing the changed parameter groups of the parameters page.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgconfirmwrite.h"
#include "dialogs/dlgrdwrparam.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "documents/paramview.h"
#include "operations/devicecommands.h"
#include "operations/opresult.h"
#include "operations/paramdiff.h"
#include "operations/paramgroupfields.h"
#include "operations/paramhistory.h"
#include "storage/messagesink.h"

// Runs only when page 2 of the active view is shown and the document holds parameters; otherwise
// it returns silently. The steps run in a fixed order: refuse red fields, build the changed
// groups, confirm, run the write dialog, store, then refresh the views.
void CDeviceCommands::OnWriteParam()
{
    CDKSRZKViewBase* view = m_host.ActiveView();
    CDKSRZKDocBase* doc = m_host.ActiveDocument();
    if (!view || !doc || view->GetActivePage() != 2)
        return;
    const CDKSRZKFormViewParam* page = view->ParamPage();
    if (!page || !doc->IsParamPresent())
        return;
    // A value the pages refuse is never sent: the user corrects it first. Only the groups that
    // go out count; a red field of an unchanged group or of a switched-off system stays as read.
    QStringList redPages;
    for (const EParamGroup group : GetParamGroupsOfModel(doc->GetTypeDev())) {
        if (page->IsGroupToSend(group))
            redPages += page->InvalidPageNames(group);
    }
    if (!redPages.isEmpty()) {
        m_host.MessageSink().ShowError(
            QStringLiteral("Некоторые параметры имеют недопустимые значения (выделены красным) на страницах:\n%1\n"
                           "Исправьте их перед записью в прибор.")
                .arg(redPages.join(u'\n')),
            QStringLiteral("Ошибка"));
        return;
    }
    // The page's groups are compared with the document's. When nothing is marked, no dialog
    // appears and nothing is sent.
    const SParamGroupSet toWrite = BuildParamWriteSet(page->BuildGroups(), doc->GetParamGroups());
    if (!toWrite.AnyMarked())
        return;
    // m_task must be built before the dialog takes it. A declined confirmation stops here before
    // any device traffic.
    if (!BuildTask() || !ConfirmWrite(*doc, toWrite))
        return;
    CDlgRdWrParam dlg(m_task, toWrite, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code))
        return;
    const SParamGroupSet full = MergeWrittenGroups(doc->GetParamGroups(), dlg.GetGroups());
    // kept is computed first so that both stores always run; if either fails, only TellNotStored
    // follows, and the document still takes the written values.
    const bool kept = StoreParamSet(m_host.Database(), doc->GetIdDev(), full, dlg.GetReadTime());
    // Receives the document's old groups and read time, so it must run before SetParamGroups
    // replaces them.
    if (!StoreParamWrite(m_host.Database(), doc->GetIdDev(), doc->GetParamGroups(), doc->GetParamReadTime(), full,
                         dlg.GetReadTime())
        || !kept)
        TellNotStored();
    doc->SetParamGroups(dlg.GetReadTime(), full);
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
}

// Lists the differences between the document's groups and the ones to write; only Accepted counts
// as consent, so closing the dialog cancels.
bool CDeviceCommands::ConfirmWrite(const CDKSRZKDocBase& doc, const SParamGroupSet& toWrite)
{
    CDlgConfirmWrite confirm(doc.GetDevName(), DescribeParamChanges(doc.GetParamGroups(), toWrite, true),
                             m_host.HostWindow());
    return Exec(confirm) == QDialog::Accepted;
}
