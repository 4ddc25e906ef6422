/*
 * Stores and reads hourly archive records of two device families in SQLite, each family mapped
 * through SArchTable to one table with its existence check, insert, span select and field layout.
 * SaveArchH writes a block's records inside one transaction and skips hours already stored, so
 * saving an overlapping block adds only the new hours. GetArchHRange reports the first and last
 * stored hours. LoadArchH rebuilds a block from the rows of a span, newest first.
 */
#include "storage/dbquery_p.h"
#include "storage/devdatabind_p.h"
#include "storage/prgsqlitedbdks.h"

#include "device/rzkarchrec.h"
#include "device/rzkdataitem.h"

#include <array>

using SQLite3::CSQLiteStatementQuery;
using namespace storage_detail;

namespace {

// The statements and fields of one archive table.
struct SArchTable
{
    const char* exists;
    const char* insert;
    const char* select;  // the stored hours of a span, columns in the insert's order from ?2
    std::span<const SFieldBind> fields;
};

// The insert's parameters from ?3 and the select's columns after time_shtamp follow one field
// order, so BindFields and StoreFields share kArchRZK04Fields.
const SArchTable kArchRZK04 = {
    "SELECT count(*) FROM t_rzk04_arch_h WHERE id_dev=?1 AND time_shtamp=?2;",
    "INSERT INTO t_rzk04_arch_h (id_dev, time_shtamp, t_0, t_1, t_2, t_3, t_4, ev, er, wrk_k1, wrk_k2, wrk_h1, "
    "wrk_h2, dmax_t1t0, sigma_t1t0, tk_tcp, mc_mp, i_o, crc) VALUES "
    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19);",
    "SELECT time_shtamp, t_0, t_1, t_2, t_3, t_4, ev, er, wrk_k1, wrk_k2, wrk_h1, wrk_h2, dmax_t1t0, "
    "sigma_t1t0, tk_tcp, mc_mp, i_o, crc FROM t_rzk04_arch_h WHERE id_dev=?1 AND time_shtamp>=?2 AND "
    "time_shtamp<=?3 ORDER BY time_shtamp DESC;",
    kArchRZK04Fields,
};

const SArchTable kArchRZK05 = {
    "SELECT count(*) FROM t_rzk05_arch_h WHERE id_dev=?1 AND time_shtamp=?2;",
    "INSERT INTO t_rzk05_arch_h (id_dev, time_shtamp, t_a, t_b, t_1, t_2, t_3, t_4, t_5, t_6, pi_1, pi_2, cfg, "
    "t_cpu, tm_h1, tm_h2, tm_h3, tm_h4, mod_a, mod_b, d_i, r_o, flgs, crc) VALUES "
    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24);",
    "SELECT time_shtamp, t_a, t_b, t_1, t_2, t_3, t_4, t_5, t_6, pi_1, pi_2, cfg, t_cpu, tm_h1, tm_h2, tm_h3, "
    "tm_h4, mod_a, mod_b, d_i, r_o, flgs, crc FROM t_rzk05_arch_h WHERE id_dev=?1 AND time_shtamp>=?2 AND "
    "time_shtamp<=?3 ORDER BY time_shtamp DESC;",
    kArchRZK05Fields,
};

const SArchTable* ArchTableOfKind(int kind)
{
    switch (kind) {
    case BLOCK_ARCH_RZK04: return &kArchRZK04;
    // The signed variant shares the RZK05 table; only the binding of temperatures differs.
    case BLOCK_ARCH_RZK05S:
    case BLOCK_ARCH_RZK05: return &kArchRZK05;
    default: return nullptr;
    }
}

// One record: stored unless its hour is already there.
bool SaveArchRecord(CSQLiteStatementQuery& exists, CSQLiteStatementQuery& insert, const SArchTable& table,
                    int idDev, const CRZKDataItem& item, bool signedTemps)
{
    // A record of any other size fails the whole save.
    if (item.GetBytes().size() != static_cast<qsizetype>(ARCH_REC_SIZE))
        return false;
    // The record's first four bytes, in host order, hold its time; the archive text of that time
    // is the key checked against time_shtamp.
    const QString hour = _DATE_TIME_RZK::FromRaw(HostU32(item.Data())).ArchText();
    if (!exists.Reset() || !exists.BindInt64(1, idDev) || !exists.BindText(2, hour) || !exists.Step())
        return false;
    // An hour already stored counts as saved, so duplicate records are skipped instead of failing.
    if (exists.GetInt64(0) >= 1)
        return true;
    return insert.Reset() && insert.BindInt64(1, idDev)
        && BindFields(insert, 2, item.Data(), table.fields, signedTemps) && StepDone(insert);
}

} // namespace

bool CPrgSQLiteDBDKS::SaveArchH(int idDev, const CRZKDataItemArchBlock* block)
{
    // A missing or empty block is success, as is a kind without an archive table.
    if (!block || block->GetCount() == 0 || block->GetKind() == BLOCK_NONE)
        return true;
    const SArchTable* table = ArchTableOfKind(block->GetKind());
    if (!table)
        return true;
    const bool signedTemps = block->GetKind() == BLOCK_ARCH_RZK05S;

    // One transaction covers the block: if any record fails, the destructor rolls back every row
    // stored before it.
    CTransaction transaction(GetDB());
    if (!transaction.IsOpen())
        return false;
    CSQLiteStatementQuery exists(GetDB());
    CSQLiteStatementQuery insert(GetDB());
    if (!exists.Prepare(table->exists) || !insert.Prepare(table->insert))
        return false;
    for (const CRZKDataItem& item : block->GetItems()) {
        if (!SaveArchRecord(exists, insert, *table, idDev, item, signedTemps))
            return false;
    }
    exists.Finalize();
    insert.Finalize();
    return transaction.Commit();
}

bool CPrgSQLiteDBDKS::GetArchHRange(int typeDev, int idDev, QDateTime& first, QDateTime& last)
{
    // Types outside 1..7 have no archive; types 1 and 6 use the RZK04 table, and the rest use the
    // RZK05 table.
    if (typeDev < 1 || typeDev > 7)
        return false;
    const char* sql = (typeDev == 1 || typeDev == 6)
        ? "SELECT strftime('%s',min(time_shtamp),'utc'),strftime('%s',max(time_shtamp),'utc') "
          "FROM t_rzk04_arch_h WHERE id_dev=?;"
        : "SELECT strftime('%s',min(time_shtamp),'utc'),strftime('%s',max(time_shtamp),'utc') "
          "FROM t_rzk05_arch_h WHERE id_dev=?;";
    CSQLiteStatementQuery query(GetDB());
    // min and max are NULL when the device has no rows, which reports false.
    if (!QueryById(query, sql, idDev) || query.IsNull(0) || query.IsNull(1))
        return false;
    first = QDateTime::fromSecsSinceEpoch(query.GetInt64(0));
    last = QDateTime::fromSecsSinceEpoch(query.GetInt64(1));
    return true;
}

bool CPrgSQLiteDBDKS::LoadArchH(int typeDev, int idDev, const QDateTime& first, const QDateTime& last,
                                CRZKDataItemArchBlock& block)
{
    // The block is emptied first; on a later failure it keeps the rows appended so far.
    block.Reset();
    const int kind = GetArchKind(typeDev);
    const SArchTable* table = ArchTableOfKind(kind);
    if (!table)
        return false;
    CSQLiteStatementQuery query(GetDB());
    if (!query.Prepare(table->select) || !query.BindInt64(1, idDev)
        || !query.BindText(2, ReadingTimeText(first)) || !query.BindText(3, ReadingTimeText(last)))
        return false;
    while (query.Step()) {
        // Each row starts as a zeroed ARCH_REC_SIZE buffer that StoreFields fills from column 0,
        // time_shtamp, onward.
        std::array<uint8_t, ARCH_REC_SIZE> bytes{};
        CRZKDataItem item;
        if (!StoreFields(query, 0, bytes.data(), table->fields)
            || item.SetBlock(kind, bytes.data(), bytes.size()) != CRZKDataItem::SET_OK)
            return false;
        block.Append(item);
    }
    // Step is false both at the end and on error; an empty error text tells them apart.
    return query.GetErrorText().isEmpty();
}
