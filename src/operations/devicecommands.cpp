/*
 * Connects stored device data with device tasks. It builds a task from a device's stored record,
 * stores current values, archive blocks and parameter sets, and reads the newest stored set back.
 * It also merges read-back groups after a write. Times cross this boundary as seconds since 1970
 * and are converted to and from QDateTime here.
 */
#include "operations/devicecommands.h"

#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "device/rzkcurdata.h"
#include "device/rzkdataitem.h"
#include "device/rzkparam.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>

bool BuildTask(CPrgSQLiteDBDKS& db, int idDev, CParamTaskIO& task)
{
    _PARAM_NET_DEV_TASK rec;
    if (!db.LoadDevTask(idDev, rec))
        return false;
    task.AssignDevice(rec);
    return true;
}

bool StoreCurVal(CPrgSQLiteDBDKS& db, int type_dev, int idDev, const QByteArray& record, int64_t readTime)
{
    // A zero size from the model table means the model has no current-value table, so the record
    // is dropped and the call counts as done.
    if (GetCurDataSize(type_dev) == 0)
        return true;  // nothing is stored for an unknown model
    return db.SaveCurVal(type_dev, idDev, record, QDateTime::fromSecsSinceEpoch(readTime));
}

bool StoreArchBlock(CPrgSQLiteDBDKS& db, int idDev, const CRZKDataItemArchBlock& block)
{
    return db.SaveArchH(idDev, &block);
}

bool StoreParamSet(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& groups, int64_t readTime)
{
    if (!IsSingleLoopModel(groups.type_dev))
        return true;
    _CONT_RZK04 cont;
    _PUMP_RZK04 pump;
    _WEEK_RZK04 week;
    // The three conversions run left to right and stop at the first failure, so nothing is saved
    // unless all three groups convert.
    if (!cont.FromHost(groups.groups[PARAM_GROUP_CONT]) || !pump.FromHost(groups.groups[PARAM_GROUP_PUMP])
        || !week.FromHost(groups.groups[PARAM_GROUP_WEEK]))
        return false;
    return db.SaveParamSet(idDev, &cont, &pump, &week, QDateTime::fromSecsSinceEpoch(readTime));
}

bool LoadStoredParamSet(CPrgSQLiteDBDKS& db, int type_dev, int idDev, SParamGroupSet& groups, int64_t& readTime)
{
    if (!IsSingleLoopModel(type_dev))
        return false;
    _CONT_RZK04 cont;
    _PUMP_RZK04 pump;
    _WEEK_RZK04 week;
    QDateTime time;
    if (!db.LoadLastParamSet(idDev, cont, pump, week, time))
        return false;
    groups.type_dev = type_dev;
    groups.groups[PARAM_GROUP_CONT] = cont.ToHost();
    groups.groups[PARAM_GROUP_PUMP] = pump.ToHost();
    groups.groups[PARAM_GROUP_WEEK] = week.ToHost();
    groups.marks = {};
    readTime = time.toSecsSinceEpoch();
    return true;
}

SParamGroupSet MergeWrittenGroups(const SParamGroupSet& before, const SParamGroupSet& readBack)
{
    SParamGroupSet out = before;
    // Only groups marked in the read-back replace the earlier ones. For example, with only the
    // pump group marked, the result is `before` with its pump group swapped, and no marks are set.
    for (int g = 0; g < PARAM_GROUP_COUNT; ++g)
        if (readBack.marks[g])
            out.groups[g] = readBack.groups[g];
    out.marks = {};
    return out;
}

std::optional<int64_t> GetStoredArchLast(CPrgSQLiteDBDKS& db, int type_dev, int idDev)
{
    QDateTime first;
    QDateTime last;
    // A false return from the range query becomes an empty optional. The later of the two hours is
    // the one returned.
    if (!db.GetArchHRange(type_dev, idDev, first, last))
        return std::nullopt;
    return last.toSecsSinceEpoch();
}

std::optional<std::pair<int64_t, int64_t>> GetStoredArchRange(CPrgSQLiteDBDKS& db, int type_dev, int idDev)
{
    QDateTime first;
    QDateTime last;
    if (!db.GetArchHRange(type_dev, idDev, first, last))
        return std::nullopt;
    return std::make_pair(first.toSecsSinceEpoch(), last.toSecsSinceEpoch());
}
