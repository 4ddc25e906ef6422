/*
 * Keeps the settings history of a device in the database. Each set is packed into one blob, with a
 * 16-bit little-endian length before each of the six groups, and stored with its time, source and
 * model; loading unpacks each row back into a set. Only complete sets are stored, and a row is
 * returned only when it unpacks completely.
 */
#include "operations/paramhistory.h"

#include "operations/devicecommands.h"
#include "storage/prgsqlitedbdks.h"

QString ParamSourceText(EParamSource source)
{
    return source == PARAM_SOURCE_WRITTEN ? QStringLiteral("записан") : QStringLiteral("считан");
}

QByteArray PackParamGroups(const SParamGroupSet& set)
{
    QByteArray blob;
    for (const QByteArray& g : set.groups) {
        // All six groups are written, an empty one as a zero length, so a blob always holds six
        // length fields. A 16-byte group becomes 0x10 0x00 followed by its bytes.
        const auto size = static_cast<uint16_t>(g.size());
        blob.append(static_cast<char>(size & 0xff));
        blob.append(static_cast<char>(size >> 8));
        blob.append(g);
    }
    return blob;
}

bool UnpackParamGroups(int type_dev, const QByteArray& blob, SParamGroupSet& set)
{
    // Unpacks into a local set so that `set` stays untouched on any failure.
    SParamGroupSet out;
    out.type_dev = type_dev;
    qsizetype at = 0;
    for (QByteArray& g : out.groups) {
        if (at + 2 > blob.size())
            return false;
        const int size = static_cast<uint8_t>(blob[at]) | (static_cast<uint8_t>(blob[at + 1]) << 8);
        at += 2;
        if (at + size > blob.size())
            return false;
        g = blob.mid(at, size);
        at += size;
    }
    // Bytes left over after the sixth group, or sizes that do not fit the model, reject the blob.
    if (at != blob.size() || !out.IsComplete())
        return false;
    set = out;
    return true;
}

bool StoreParamHistory(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& set, int64_t time, EParamSource source)
{
    if (!set.IsComplete())
        return false;
    return db.SaveParamHistory(idDev, {0, time, source, set.type_dev, PackParamGroups(set)});
}

bool StoreParamRead(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& set, int64_t time)
{
    // The model tables are stored first and their result is kept, so the history is still written
    // when that store fails; the answer is false if either store fails.
    const bool kept = StoreParamSet(db, idDev, set, time);
    return StoreParamHistory(db, idDev, set, time, PARAM_SOURCE_READ) && kept;
}

bool StoreParamWrite(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& before, int64_t beforeTime,
                     const SParamGroupSet& after, int64_t afterTime)
{
    // The set the write was made against is stored as a read; a before-time of 0 is replaced by
    // the write's time.
    const bool keptBefore = StoreParamHistory(db, idDev, before, beforeTime != 0 ? beforeTime : afterTime, PARAM_SOURCE_READ);
    return StoreParamHistory(db, idDev, after, afterTime, PARAM_SOURCE_WRITTEN) && keptBefore;
}

bool LoadParamHistory(CPrgSQLiteDBDKS& db, int idDev, std::vector<SParamHistorySet>& sets)
{
    sets.clear();
    std::vector<CPrgSQLiteDBDKS::SParamHistoryRow> rows;
    if (!db.LoadParamHistory(idDev, rows))
        return false;
    for (const auto& row : rows) {
        SParamHistorySet s;
        s.id = row.id;
        s.time = row.time;
        // Any stored source other than written is loaded as read.
        s.source = row.source == PARAM_SOURCE_WRITTEN ? PARAM_SOURCE_WRITTEN : PARAM_SOURCE_READ;
        // A row that does not unpack is skipped, and the load still answers true.
        if (UnpackParamGroups(row.typeDev, row.groups, s.groups))
            sets.push_back(std::move(s));
    }
    return true;
}
