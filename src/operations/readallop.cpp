/*
 * Reads everything from every device of every network of the given objects: identity checks,
 * current values, the hourly archive from the newest stored hour, and all settings groups. DoWork
 * opens one database writer and runs one worker per network through CNetworkRunner, each worker
 * filling its own SNetworkWork, while the writer stores submitted data and reports per device
 * whether it was stored. After the runner and the writer finish, the per-network results are
 * merged into m_netResults and m_devResults, and a device whose storage failed loses its done
 * mark. storedLast is filled once before the workers start and is only read by them.
 */
#include "operations/readallop.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/rzktime.h"
#include "link/channelio.h"
#include "operations/archrange.h"
#include "operations/networkline.h"
#include "operations/opresult.h"
#include "operations/rdwrparamop.h"
#include "operations/readallwriter.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/readresults.h"

#include <QDateTime>
#include <QThread>

#include <map>
#include <mutex>

// Returns pointers into `objects` in object-then-network order; this order is the index shared by
// the lines, the works and ctx.Index().
std::vector<const _PARAM_IO_NET_DEVICE_GROUP*> ListNetworks(const CArrayEx<_PARAM_IO_OBJ>& objects)
{
    std::vector<const _PARAM_IO_NET_DEVICE_GROUP*> groups;
    for (const _PARAM_IO_OBJ& obj : objects)
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks)
            groups.push_back(&group);
    return groups;
}

// What one network's worker reads with and fills.
struct CReadAllOp::SNetworkWork
{
    const _PARAM_IO_NET_DEVICE_GROUP* group = nullptr;
    const std::map<int, std::optional<int64_t>>* storedLast = nullptr;
    CReadAllWriter* writer = nullptr;
    // Empty until the worker for this network starts; set even when the line does not open.
    std::optional<_RESULT_CHECK_STATUS_NET> netResult;
    CReadAllDevMap devResults;
    SReadAllNetProgress progress;
};

CReadAllOp::CReadAllOp(const CArrayEx<_PARAM_IO_OBJ>& objects, QString dbPath)
    : m_objects(objects), m_dbPath(std::move(dbPath)), m_factory(CreateChannelIO),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

CReadAllOp::~CReadAllOp() = default;

QString CReadAllOp::GetCaption() const
{
    return QStringLiteral("Считать всё");
}

// A device counts as failed when it has no result at all (never reached or cancelled) or its
// result is not done.
int CReadAllOp::CountFailed() const
{
    int failed = 0;
    for (const auto* group : ListNetworks(m_objects))
        for (const _PARAM_IO_DEVICE& dev : group->devices) {
            const auto it = m_devResults.find(dev.id_dev);
            failed += (it != m_devResults.end() && it->second.done) ? 0 : 1;
        }
    return failed;
}

int CReadAllOp::DoWork(COperationFrame& frame)
{
    const std::vector<const _PARAM_IO_NET_DEVICE_GROUP*> groups = ListNetworks(m_objects);
    CReadAllWriter writer;
    // A database that will not open fails the operation before any network is contacted.
    if (!writer.Open(m_dbPath)) {
        frame.SetLastErrorText(QStringLiteral("База данных не открывается для записи: %1").arg(m_dbPath));
        return OP_RESULT_FAILED;
    }
    int count = 0;
    QStringList lines;
    std::map<int, std::optional<int64_t>> storedLast;
    for (const auto* group : groups) {
        count += static_cast<int>(group->devices.size());
        lines.append(NetworkLineKey(group->net));
        for (const _PARAM_IO_DEVICE& dev : group->devices)
            storedLast[dev.id_dev] = writer.StoredArchLast(dev.type_dev, dev.id_dev);
    }
    frame.ShowProgress(true);
    frame.SetProgressRange(0, count);
    frame.SetProgressPos(0);
    frame.SetProgressStep(1);

    std::mutex storedMutex;
    std::map<int, bool> storedFlags;
    // The handler may be called while workers run, so the flags are guarded by the mutex; each
    // report is also passed on to m_onStored.
    writer.SetStoredHandler([&](int idDev, bool stored) {
        {
            std::lock_guard lock(storedMutex);
            storedFlags[idDev] = stored;
        }
        if (m_onStored)
            m_onStored(idDev, stored);
    });
    writer.Start();

    // One work per network, found by ctx.Index(), which follows the order of `lines`.
    std::vector<SNetworkWork> works(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        works[i].group = groups[i];
        works[i].storedLast = &storedLast;
        works[i].writer = &writer;
    }
    CNetworkRunner runner(frame);
    runner.SetParallel(m_parallel);
    runner.SetObserver(m_observer);
    runner.Run(lines, [&](CNetworkContext& ctx) { ReadNetwork(ctx, works[static_cast<size_t>(ctx.Index())]); });
    writer.Finish();

    // The results are merged only after Finish has returned.
    for (SNetworkWork& work : works) {
        if (work.netResult)
            m_netResults[work.group->net.id_net_dev] = *work.netResult;
        for (auto& [idDev, result] : work.devResults) {
            const auto stored = storedFlags.find(idDev);
            // A device without a storage flag keeps its result as read. A false flag overrides it:
            // a device read fully but refused by the database ends not done, with the database
            // error text.
            if (stored != storedFlags.end() && !stored->second) {
                result.stored = false;
                if (result.done) {
                    result.done = false;
                    result.error = QStringLiteral("База данных отказала в записи.");
                }
            }
            m_devResults[idDev] = result;
        }
    }
    frame.PassGate();
    return frame.IsRunning() ? OP_RESULT_OK : OP_RESULT_CANCEL;
}

void CReadAllOp::ReadNetwork(CNetworkContext& ctx, SNetworkWork& work) const
{
    // The result is created first, so a network with no channel still reports its error.
    work.netResult.emplace();
    CParamTaskIO task;
    task.AssignNetwork(work.group->net);
    std::unique_ptr<CChannelIOBase> conn;
    if (task.param)
        conn = m_factory(task.param->type_connect, &ctx, &ctx.RunningFlag());
    if (!conn) {
        work.netResult->error = UnknownChannelText();
        return;
    }
    conn->SetParam(*task.param);
    work.netResult->opened = conn->Open() ? 1 : 0;
    // When the line does not open, every device counts as an error and overall progress is stepped
    // once per device, so the total still reaches the device count.
    if (!work.netResult->opened) {
        work.netResult->error = ctx.GetLastErrorText();
        work.progress.errors = static_cast<int>(work.group->devices.size());
        if (m_observer)
            m_observer->OnNetworkProgress(ctx.Index(), work.progress);
        for (size_t i = 0; i < work.group->devices.size(); ++i)
            ctx.StepOverall();
        return;
    }
    QThread::msleep(200);
    for (const _PARAM_IO_DEVICE& dev : work.group->devices) {
        ctx.PassGate();
        if (!ctx.IsRunning())
            break;
        SReadAllDevResult result = ReadDevice(ctx, work, task, conn.get(), dev);
        // Devices interrupted by cancellation are not counted as errors.
        if (!result.done && ctx.IsRunning())
            ++work.progress.errors;
        work.devResults[dev.id_dev] = result;
        if (m_observer)
            m_observer->OnNetworkProgress(ctx.Index(), work.progress);
        ctx.StepOverall();
    }
    conn->Close(true);
}

SReadAllDevResult CReadAllOp::ReadDevice(CNetworkContext& ctx, SNetworkWork& work, CParamTaskIO& task,
                                         CChannelIOBase* conn, const _PARAM_IO_DEVICE& dev) const
{
    SReadAllDevResult result;
    const int type = dev.type_dev;
    task.SetDevice(dev);
    CDeviceIO_RZK io(&ctx, task, conn, type);
    const auto announce = [&](const QString& step) {
        work.progress.step = step;
        if (m_observer)
            m_observer->OnNetworkProgress(ctx.Index(), work.progress);
    };
    // Cancellation takes precedence over any error text; an empty text becomes the generic
    // exchange error.
    const auto fail = [&]() {
        const QString text = ctx.GetLastErrorText();
        if (!ctx.IsRunning())
            result.error = QStringLiteral("Прервано пользователем !");
        else
            result.error = text.isEmpty() ? QStringLiteral("Ошибка обмена!") : text;
        return result;
    };
    work.progress.device = QStringLiteral("%1 № %2").arg(GetDevTypeName(type), dev.ser_num);
    announce(QStringLiteral("Проверка прибора"));
    ctx.SetLastErrorText(QString());

    QString idStr;
    QString serNum;
    // Identity is checked before anything else is read, so a device that fails these checks
    // submits nothing.
    if (!io.ReadIdStr(idStr) || !CheckIdStr(&ctx, type, idStr) || !io.ReadSerNum(serNum)
        || !CheckSerNum(&ctx, dev.ser_num, serNum))
        return fail();

    // What has been read is handed to the writer even when a later step fails.
    SReadAllDeviceData data;
    data.idDev = dev.id_dev;
    data.type_dev = type;
    data.readTime = m_clock();
    // Submits only when something was read. Each path calls it at most once, right before
    // returning, because `data` is moved out.
    const auto submit = [&] {
        if (!data.curVal.isEmpty() || data.arch || data.params)
            work.writer->Submit(std::move(data));
    };

    announce(QStringLiteral("Чтение текущих данных"));
    if (!ReadCurValRecord(io, type, data.curVal)) {
        submit();
        return fail();
    }
    if (!data.curVal.isEmpty()) {
        result.faulty = IsCurValFaulty(type, data.curVal);
        // The deviation is set only for a nonzero device time: a device clock reading 12:00:30 at
        // a read time of 12:00:00 gives +30 s.
        if (const int64_t deviceTime = CurValDeviceTime(data.curVal))
            result.clockDeviation = deviceTime - data.readTime;
    }

    announce(QStringLiteral("Чтение часовых архивов"));
    const auto last = work.storedLast->find(dev.id_dev);
    // The range is proposed from the read time and the device's newest stored hour, or nullopt
    // when none is stored.
    const SArchRange range =
        ProposeArchRange(type, data.readTime, last == work.storedLast->end() ? std::nullopt : last->second);
    QByteArray received;
    unsigned records = 0;
    // The records per request are limited by the connection kind, taken as CONNECT_NONE when the
    // task has no parameters.
    const int kind = task.param ? task.param->type_connect : CONNECT_NONE;
    if (!io.ReadArchH(QDateTime::fromSecsSinceEpoch(range.lastHour), static_cast<uint16_t>(range.hours), &received,
                      &records, ArchRecordsPerRequestLimit(kind))) {
        submit();
        return fail();
    }
    SArchReadResult arch = BuildArchReadResult(type, received, records);
    // A Failed outcome still submits the current values and reports the archive's own error text
    // instead of the exchange error.
    if (arch.outcome == EArchReadOutcome::Failed) {
        submit();
        result.error = arch.errorText;
        return result;
    }
    if (arch.outcome == EArchReadOutcome::Block) {
        // The range always takes in at least the newest hour, stored or not: count the new.
        const bool anyStored = last != work.storedLast->end() && last->second.has_value();
        const int64_t newestStored = anyStored ? last->second.value() : 0;
        for (const CRZKDataItem& item : arch.block.GetItems()) {
            const QDateTime t = item.GetTimeStamp().ToDateTime();
            if (!anyStored || !t.isValid() || t.toSecsSinceEpoch() > newestStored)
                ++result.hoursRead;
        }
        work.progress.hours += result.hoursRead;
        data.arch = std::move(arch.block);
    }

    announce(QStringLiteral("Чтение параметров прибора"));
    SParamGroupSet params;
    params.type_dev = type;
    // Groups are read in model order. Any failure submits the current values and the archive
    // without settings.
    for (EParamGroup group : GetParamGroupsOfModel(type)) {
        if (!ReadParamGroup(io, type, group, params.groups[group])) {
            submit();
            return fail();
        }
    }
    data.params = std::move(params);
    submit();
    // Done only once every group has been read; DoWork may still undo it if the database refuses
    // to store.
    result.done = true;
    return result;
}
