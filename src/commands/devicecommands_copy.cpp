// "Копировать настройки в...": the settings of one device written into a twin of the same model.
// Both are read first; only the groups that differ go out, after the confirmation, and are read
// back; the history keeps the twin's set before and after.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "device/modeltable.h"
#include "dialogs/dlgconfirmwrite.h"
#include "dialogs/dlgcopytarget.h"
#include "dialogs/dlgrdwrparam.h"
#include "operations/devicecommands.h"
#include "operations/opresult.h"
#include "operations/paramdiff.h"
#include "operations/paramgroupfields.h"
#include "operations/paramhistory.h"
#include "storage/messagesink.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

namespace {

// These are the copy dialog's texts: the source's description, and each other device of the same
// model as an id and description candidate.
struct SDeviceNames
{
    QString source;
    std::vector<CDlgCopyTarget::Candidate> twins;
};

// "Объект / Сеть / РЗК… № 123456, адрес 3"
QString DeviceText(const CTreeObjItem& obj, const CTreeNetItem& net, const CTreeDevItem& dev)
{
    return QStringLiteral("%1 / %2 / %3 № %4, адрес %5")
        .arg(obj.name, net.name, GetDevTypeName(dev.type_dev), dev.ser_num)
        .arg(int(dev.num_net));
}

// The whole object tree is walked once. The source is matched by id before the model check, so it
// never becomes a candidate for its own target.
SDeviceNames NamesOf(CPrgSQLiteDBDKS& db, int idSource, int typeDev)
{
    SDeviceNames names;
    for (const CTreeObjItem& obj : CObjTreeStore(db).LoadTree())
        for (const CTreeNetItem& net : obj.networks)
            for (const CTreeDevItem& dev : net.devices) {
                if (dev.id_dev == idSource)
                    names.source = DeviceText(obj, net, dev);
                else if (dev.type_dev == typeDev)
                    names.twins.emplace_back(dev.id_dev, DeviceText(obj, net, dev));
            }
    return names;
}

}  // namespace

bool CDeviceCommands::ReadParamsOf(int idDev, SParamGroupSet& groups, int64_t& readTime)
{
    if (!::BuildTask(m_host.Database(), idDev, m_task))
        return false;
    // With an empty set to write, the dialog only reads, just as OnReadParam uses it.
    CDlgRdWrParam dlg(m_task, SParamGroupSet{}, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(dlg);
    if (!ShowOpResult(dlg.GetLastErrorText(), &m_host.MessageSink(), code))
        return false;
    groups = dlg.GetGroups();
    readTime = dlg.GetReadTime();
    // A store failure is told but does not stop the copy, because the values read can still be
    // compared.
    if (!StoreParamRead(m_host.Database(), idDev, groups, readTime))
        TellNotStored();
    return true;
}

void CDeviceCommands::OnCopySettings(int idSource)
{
    CParamTaskIO source;
    // This task is built only to learn the model; m_task stays untouched until ReadParamsOf runs.
    if (!::BuildTask(m_host.Database(), idSource, source))
        return;
    const int type = source.type_dev;
    const SDeviceNames names = NamesOf(m_host.Database(), idSource, type);
    CDlgCopyTarget choose(names.source, names.twins, m_host.HostWindow());
    // A target id of 0 counts as no choice.
    if (Exec(choose) != QDialog::Accepted || choose.GetTarget() == 0)
        return;
    const int idTarget = choose.GetTarget();

    SParamGroupSet from;
    SParamGroupSet target;
    int64_t fromTime = 0;
    int64_t targetTime = 0;
    // The source is read first and the target second, so afterwards m_task is the target's task,
    // which the write below uses.
    if (!ReadParamsOf(idSource, from, fromTime) || !ReadParamsOf(idTarget, target, targetTime))
        return;
    const SParamGroupSet toWrite = BuildParamWriteSet(from, target);
    QString targetName;
    // The dialog returns only the id, so the target's name is looked up among the candidates.
    for (const auto& [id, text] : names.twins)
        if (id == idTarget)
            targetName = text;
    if (!toWrite.AnyMarked()) {
        m_host.MessageSink().ShowInfo(QStringLiteral("Прибор \"%1\" уже хранит эти настройки: записывать нечего.").arg(targetName),
                                      QStringLiteral("Копировать настройки в..."));
        return;
    }
    // The confirmation lists the changes against the target's set as just read.
    CDlgConfirmWrite confirm(targetName, DescribeParamChanges(target, toWrite, true), m_host.HostWindow());
    if (Exec(confirm) != QDialog::Accepted)
        return;
    CDlgRdWrParam write(m_task, toWrite, &m_host.MessageSink(), m_host.HostWindow());
    const int code = Exec(write);
    if (!ShowOpResult(write.GetLastErrorText(), &m_host.MessageSink(), code))
        return;
    // This set combines the target's earlier set with the groups the write returned.
    const SParamGroupSet after = MergeWrittenGroups(target, write.GetGroups());
    // The result is kept in `kept` so that both stores always run: written inline with `||`, a
    // failed history store would skip this one. Any failure is then told only once.
    const bool kept = StoreParamSet(m_host.Database(), idTarget, after, write.GetReadTime());
    if (!StoreParamWrite(m_host.Database(), idTarget, target, targetTime, after, write.GetReadTime()) || !kept)
        TellNotStored();
}
