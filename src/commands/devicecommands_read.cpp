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
#include <QPointer>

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
    // The window may go while the operation runs; the command then ends.
    const QPointer<CDKSRZKDocBase> doc = BuildTask();
    if (!doc)
        return;
    CDlgReadCurVal dlg(m_task, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code) || !doc)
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
    // The window may go while the operation runs; the command then ends.
    const QPointer<CDKSRZKDocBase> doc = BuildTask();
    if (!doc)
        return;
    QDateTime start;
    int hours = 0;
    view->GetArchRange(start, hours);
    if (hours <= 0 || !start.isValid())
        return;
    const int64_t lastHour = start.toSecsSinceEpoch();  // the "по" hour: the newest to read
    CDlgReadArchH dlg(m_task, lastHour, uint16_t(hours), &m_host.MessageSink(), m_host.HostWindow());
    // Decoding and storing a long archive would stall the window: the worker does both.
    dlg.StoreInto(m_host.DbPath(), doc->GetIdDev());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code)) {
        if (doc)
            KeepPartialArchive(doc, dlg.GetKeptData(), dlg.GetKeptCount(), dlg.GetHoursWanted());
        return;
    }
    if (!dlg.HasResult() || !doc)
        return;

    const SArchReadResult& result = dlg.GetResult();
    if (result.outcome == EArchReadOutcome::Failed) {
        m_host.MessageSink().ShowError(result.errorText, QStringLiteral("Ошибка"));
        return;
    }
    if (result.outcome != EArchReadOutcome::Block)
        return;
    if (!dlg.IsStored())
        TellNotStored();
    ShowArchBlock(doc, result.block);
    ShowPage(m_host.ActiveView(), 1);
}

void CDeviceCommands::ShowArchBlock(CDKSRZKDocBase* doc, const CRZKDataItemArchBlock& block)
{
    // The next read starts after the newest hour now stored.
    if (const auto range = GetStoredArchRange(m_host.Database(), doc->GetTypeDev(), doc->GetIdDev()))
        doc->SetStoredSpan(range->first, range->second);
    doc->SetArchH(block);
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
}

void CDeviceCommands::KeepPartialArchive(CDKSRZKDocBase* doc, const QByteArray& kept, unsigned keptCount,
                                         unsigned hoursWanted)
{
    if (keptCount == 0)
        return;
    // The records that arrived pass the same checks as those of a whole read.
    const SArchReadResult result = BuildArchReadResult(doc->GetTypeDev(), kept, keptCount);
    if (result.outcome != EArchReadOutcome::Block)
        return;
    if (!StoreArchBlock(m_host.Database(), doc->GetIdDev(), result.block)) {
        TellNotStored();
    } else {
        m_host.MessageSink().ShowInfo(
            QStringLiteral("Сохранено %1 ч из %2.").arg(result.block.GetCount()).arg(hoursWanted),
            QStringLiteral("Сообщение"));
    }
    ShowArchBlock(doc, result.block);
}

void CDeviceCommands::OnReadParam()
{
    // The window may go while the operation runs; the command then ends.
    const QPointer<CDKSRZKDocBase> doc = BuildTask();
    if (!doc)
        return;
    CDlgRdWrParam dlg(m_task, SParamGroupSet{}, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code) || !doc)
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
