// The three reads: current values, the hourly archive and the parameters, and "Считать",
// which reads what the active page shows.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgrdwrparam.h"
#include "dialogs/dlgreadarchh.h"
#include "dialogs/dlgreadcurval.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "operations/devicecommands.h"
#include "operations/paramhistory.h"
#include "operations/opresult.h"
#include "operations/readresults.h"
#include "storage/messagesink.h"

#include <QDateTime>

namespace {

// Brings the page of what was just read to the front.
void ShowPage(CDKSRZKViewBase* view, int page)
{
    if (view && view->GetActivePage() != page)
        view->SetActivePage(page);
}

} // namespace

void CDeviceCommands::OnReadActivePage()
{
    const CDKSRZKViewBase* view = m_host.ActiveView();
    if (!view)
        return;
    switch (view->GetActivePage()) {
    case 1: OnReadArchH(); break;
    case 2: OnReadParam(); break;
    default: OnReadCurVal(); break;
    }
}

void CDeviceCommands::OnReadCurVal()
{
    CDKSRZKDocBase* doc = BuildTask();
    if (!doc)
        return;
    CDlgReadCurVal dlg(m_task, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code))
        return;

    const int typeDev = doc->GetTypeDev();
    const bool known = typeDev >= 1 && typeDev <= 7;
    if (known) {
        if (!StoreCurVal(m_host.Database(), typeDev, doc->GetIdDev(), dlg.GetRecord(), dlg.GetReadTime()))
            TellNotStored();
        doc->SetCurVal(dlg.GetReadTime(), dlg.GetDeviceTime(), dlg.GetRecord());
        doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
        ShowPage(m_host.ActiveView(), 0);
    }
    emit DeviceStateChanged(doc->GetIdDev(), !known || !IsCurValFaulty(typeDev, dlg.GetRecord()));
}

void CDeviceCommands::OnReadArchH()
{
    CDKSRZKViewBase* view = m_host.ActiveView();
    if (!view)
        return;
    CDKSRZKDocBase* doc = BuildTask();
    if (!doc)
        return;
    QDateTime start;
    int hours = 0;
    view->GetArchRange(start, hours);
    if (hours <= 0 || !start.isValid())
        return;
    const int64_t lastHour = start.toSecsSinceEpoch();  // the "по" hour: the newest to read
    CDlgReadArchH dlg(m_task, lastHour, uint16_t(hours), &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code))
        return;

    const SArchReadResult result = BuildArchReadResult(doc->GetTypeDev(), dlg.GetReceivedData(), dlg.GetRecordsRead());
    if (result.outcome == EArchReadOutcome::Failed) {
        m_host.MessageSink().ShowError(result.errorText, QStringLiteral("Ошибка"));
        return;
    }
    if (result.outcome != EArchReadOutcome::Block)
        return;
    if (!StoreArchBlock(m_host.Database(), doc->GetIdDev(), result.block))
        TellNotStored();
    doc->SetArchH(result.block);
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
    ShowPage(m_host.ActiveView(), 1);
}

void CDeviceCommands::OnReadParam()
{
    CDKSRZKDocBase* doc = BuildTask();
    if (!doc)
        return;
    CDlgRdWrParam dlg(m_task, SParamGroupSet{}, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code))
        return;
    if (!StoreParamRead(m_host.Database(), doc->GetIdDev(), dlg.GetGroups(), dlg.GetReadTime()))
        TellNotStored();
    doc->SetParamGroups(dlg.GetReadTime(), dlg.GetGroups());
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    ShowPage(m_host.ActiveView(), 2);
}

void CDeviceCommands::TellNotStored()
{
    m_host.MessageSink().ShowError(
        QStringLiteral("Считанные данные показаны, но не сохранены в базе данных: база данных отказала в записи."),
        QStringLiteral("Ошибка"));
}
