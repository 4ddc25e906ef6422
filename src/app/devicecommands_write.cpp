// Writing the changed parameter groups of the parameters page.
#include "app/devicecommands.h"

#include "app/mainframe.h"
#include "dialogs/dlgrdwrparam.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "documents/paramview.h"
#include "operations/devicecommands.h"
#include "operations/opresult.h"
#include "storage/messagesink.h"

void CDeviceCommands::OnWriteParam()
{
    CDKSRZKViewBase* view = m_frame.ActiveView();
    CDKSRZKDocBase* doc = m_frame.ActiveDocument();
    // Parameters live on page 2 of the view. On any other page the command does nothing.
    if (!view || !doc || view->GetActivePage() != 2)
        return;
    const CDKSRZKFormViewParam* page = view->ParamPage();
    if (!page || !doc->IsParamPresent())
        return;
    // A value the pages refuse is never sent: the user corrects it first.
    for (const EParamGroup group : GetParamGroupsOfModel(doc->GetTypeDev())) {
        // One invalid group of the model stops the whole write, so nothing is sent until every
        // group passes.
        if (!page->IsGroupValid(group)) {
            m_frame.MessageSink().ShowError(
                QStringLiteral("Некоторые параметры имеют недопустимые значения (выделены красным).\n"
                               "Исправьте их перед записью в прибор."),
                QStringLiteral("Ошибка"));
            return;
        }
    }
    // Only the groups that differ from the document's copy are marked. With none marked, the
    // command ends without a message.
    const SParamGroupSet toWrite = BuildParamWriteSet(page->BuildGroups(), doc->GetParamGroups());
    if (!toWrite.AnyMarked())
        return;
    // The task is built only after validation, so a refused or empty write never touches the
    // database.
    if (!BuildTask())
        return;
    CDlgRdWrParam dlg(m_task, toWrite, &m_frame.MessageSink(), &m_frame);
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_frame.MessageSink(), code))
        return;
    // The groups the dialog wrote are merged into the document's full set, so groups that were not
    // written keep their earlier values.
    const SParamGroupSet full = MergeWrittenGroups(doc->GetParamGroups(), dlg.GetGroups());
    if (!StoreParamSet(m_frame.Database(), doc->GetIdDev(), full, dlg.GetReadTime()))
        TellNotStored();
    doc->SetParamGroups(dlg.GetReadTime(), full);
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
}
