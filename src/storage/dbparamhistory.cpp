// The settings history table: one row per settings set, its groups in one blob.
#include "storage/dbquery_p.h"
#include "storage/prgsqlitedbdks.h"

using SQLite3::CSQLiteStatementQuery;
using namespace storage_detail;

namespace {

// One row per device, read time and source; this UNIQUE key, together with INSERT OR REPLACE,
// makes a second save of the same triple replace the first.
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS t_dev_param_hist ("
    " id_hist INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id_dev INTEGER NOT NULL REFERENCES t_dev(id_dev) ON DELETE CASCADE ON UPDATE CASCADE,"
    " time_read INTEGER NOT NULL,"
    " source INTEGER NOT NULL DEFAULT 0,"
    " type_dev INTEGER NOT NULL,"
    " groups BLOB NOT NULL,"
    " CONSTRAINT UN_dev_time_source_param_hist UNIQUE (id_dev, time_read, source));";

// True only when the table exists, so loading from a database that never saved history does not
// fail on a missing table.
bool HasHistoryTable(SQLite3::CSQLiteDB& db)
{
    CSQLiteStatementQuery query(db);
    return query.Prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='t_dev_param_hist';")
        && query.Step() && query.GetInt(0) == 1;
}

}  // namespace

bool CPrgSQLiteDBDKS::SaveParamHistory(int idDev, const SParamHistoryRow& row)
{
    CTransaction transaction(GetDB());
    if (!transaction.IsOpen())
        return false;
    CSQLiteStatementQuery query(GetDB());
    // The table is created on the first save, inside the same transaction as the insert.
    if (!query.Prepare(kCreateSql) || !StepDone(query))
        return false;
    if (!query.Prepare("INSERT OR REPLACE INTO t_dev_param_hist (id_dev, time_read, source, type_dev, groups) "
                       "VALUES (?,?,?,?,?);")
        || !query.BindInt64(1, idDev) || !query.BindInt64(2, row.time) || !query.BindInt(3, row.source)
        || !query.BindInt(4, row.typeDev) || !query.BindBlob(5, row.groups) || !StepDone(query))
        return false;
    query.Finalize();
    return transaction.Commit();
}

bool CPrgSQLiteDBDKS::LoadParamHistory(int idDev, std::vector<SParamHistoryRow>& rows)
{
    rows.clear();
    // No table means no history: an empty list and success.
    if (!HasHistoryTable(GetDB()))
        return true;
    CSQLiteStatementQuery query(GetDB());
    // Newest first; id_hist breaks ties between rows with the same read time.
    if (!query.Prepare("SELECT id_hist, time_read, source, type_dev, groups FROM t_dev_param_hist "
                       "WHERE id_dev=? ORDER BY time_read DESC, id_hist DESC;")
        || !query.BindInt64(1, idDev))
        return false;
    while (query.Step())
        rows.push_back({query.GetInt64(0), query.GetInt64(1), query.GetInt(2), query.GetInt(3), query.GetBlob(4)});
    // Success only when stepping ended after the last row, not on an error.
    return query.GetResult() == SQLITE_DONE;
}
