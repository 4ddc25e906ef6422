/*
 * Saves and reads current readings and RZK04 settings sets in SQLite. Each current reading
 * replaces any stored row with the same device and stamp through SaveCurValRow. SaveCurVal picks
 * the table and layout by device type: types 1 and 6 use RZK04 fields, type 5 a raw blob, and
 * types 2, 3, 4 and 7 RZK05 fields. SaveParamSet writes a header row and then the controller, pump
 * and week groups keyed by the header's id, all in one transaction. LoadLastCurVal reverses the
 * field binding to rebuild the newest reading as a host-order record.
 */
#include "storage/dbquery_p.h"
#include "storage/devdatabind_p.h"
#include "storage/prgsqlitedbdks.h"

#include "device/rzkcurdata.h"
#include "device/rzkparam.h"

using SQLite3::CSQLiteStatementQuery;
using namespace storage_detail;

bool CPrgSQLiteDBDKS::SaveCurValRow(const char* deleteSql, const char* insertSql, int idDev,
                                    const QDateTime& readTime,
                                    const std::function<bool(CSQLiteStatementQuery&)>& bind)
{
    // The same stamp text keys both the delete and the insert.
    const QString stamp = ReadingTimeText(readTime);
    // The replacement of a reading of the same second is all or nothing.
    CTransaction transaction(GetDB());
    if (!transaction.IsOpen())
        return false;
    CSQLiteStatementQuery query(GetDB());
    // Deleting first turns the save into an overwrite: saving the same reading again leaves one
    // row.
    if (!query.Prepare(deleteSql) || !query.BindInt64(1, idDev) || !query.BindText(2, stamp)
        || !StepDone(query))
        return false;
    // The same query object is prepared again for the insert; bind fills the parameters from ?3
    // on, after id and stamp.
    if (!query.Prepare(insertSql) || !query.BindInt64(1, idDev) || !query.BindText(2, stamp) || !bind(query)
        || !StepDone(query))
        return false;
    query.Finalize();
    return transaction.Commit();
}

bool CPrgSQLiteDBDKS::SaveCurValRZK04(int idDev, const _CUR_DATA_RZK04* rec, const QDateTime& readTime)
{
    // A null record counts as nothing to save, which is success.
    if (!rec)
        return true;
    return SaveCurValRow(
        "DELETE FROM t_rzk04_cur_val WHERE id_dev=? AND time_shtamp=?;",
        "INSERT INTO t_rzk04_cur_val (id_dev, time_shtamp, sa, time_dev, flgs, mod_a, br_ev, err_faul, "
        "outp_inp, v_bat, t_o, t_0, t_1, t_2, t_3, t_4) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
        idDev, readTime,
        [rec](CSQLiteStatementQuery& q) { return BindFields(q, 3, rec->Bytes(), kCurValRZK04Fields, false); });
}

bool CPrgSQLiteDBDKS::SaveCurValRZK05(int idDev, const _CUR_DATA_RZK05* rec, const QDateTime& readTime)
{
    if (!rec)
        return true;
    return SaveCurValRow(
        "DELETE FROM t_rzk05_cur_val WHERE id_dev=? AND time_shtamp=?;",
        "INSERT INTO t_rzk05_cur_val (id_dev, time_shtamp, cfg, time_dev, flgs, mod_a, mod_b, err, t_cpu, "
        "v_bat, t_a, t_b, t_1, t_2, t_3, t_4, t_5, t_6, d_i, r_o, pi_1, pi_2, op_tm_p1, op_tm_p2, op_tm_p3, "
        "op_tm_p4) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
        idDev, readTime,
        [rec](CSQLiteStatementQuery& q) { return BindFields(q, 3, rec->Bytes(), kCurValRZK05Fields, false); });
}

bool CPrgSQLiteDBDKS::SaveCurValRaw(int idDev, const _CUR_DATA_RZK1732* rec, const QDateTime& readTime)
{
    if (!rec)
        return true;
    // Type 5 keeps the whole record as one blob, with type_dev set to 5, instead of one column per
    // field.
    return SaveCurValRow(
        "DELETE FROM t_rzk_cur_val WHERE id_dev=? AND time_shtamp=?;",
        "INSERT INTO t_rzk_cur_val (id_dev, time_shtamp, type_dev, cur_val_raw) VALUES (?,?,?,?);", idDev,
        readTime, [rec](CSQLiteStatementQuery& q) { return q.BindInt(3, 5) && q.BindBlob(4, rec->ToHost()); });
}

bool CPrgSQLiteDBDKS::SaveCurVal(int typeDev, int idDev, const QByteArray& block, const QDateTime& readTime)
{
    // Each case first parses the host-order block into its record; a block that does not parse
    // fails before any database work.
    switch (typeDev) {
    case 1:
    case 6: {
        _CUR_DATA_RZK04 rec;
        return rec.FromHost(block) && SaveCurValRZK04(idDev, &rec, readTime);
    }
    case 5: {
        _CUR_DATA_RZK1732 rec;
        return rec.FromHost(block) && SaveCurValRaw(idDev, &rec, readTime);
    }
    case 2:
    case 3:
    case 4:
    case 7: {
        _CUR_DATA_RZK05 rec;
        return rec.FromHost(block) && SaveCurValRZK05(idDev, &rec, readTime);
    }
    // Unknown device types are a failure, unlike the null-record case, which succeeds.
    default:
        return false;
    }
}

namespace {

// The header of a set, its id; 0 when it could not be stored.
int64_t InsertParamHeader(SQLite3::CSQLiteDB& db, int idDev, const QString& stamp)
{
    // One query object runs both statements; the delete removes an earlier header with the same
    // device and stamp before the new one is inserted.
    CSQLiteStatementQuery query(db);
    for (const char* sql : {"DELETE FROM t_rzk04_param WHERE id_dev=? AND time_shtamp=?;",
                            "INSERT INTO t_rzk04_param(id_dev, time_shtamp) VALUES(?,?);"}) {
        if (!query.Prepare(sql) || !query.BindInt64(1, idDev) || !query.BindText(2, stamp) || !StepDone(query))
            return 0;
    }
    // The new header's id is read back as the largest id_param for this device and stamp; after
    // the delete, only the new row matches.
    if (!query.Prepare("SELECT max(id_param) FROM t_rzk04_param WHERE id_dev=? AND time_shtamp=?;")
        || !query.BindInt64(1, idDev) || !query.BindText(2, stamp) || !query.Step())
        return 0;
    return query.GetInt64(0);
}

bool InsertWeek(SQLite3::CSQLiteDB& db, int64_t idParam, const _WEEK_RZK04& week)
{
    CSQLiteStatementQuery query(db);
    if (!query.Prepare("INSERT INTO t_rzk04_param_week (id_param, time_dev, crc) VALUES (?,?,?);")
        || !query.BindInt64(1, idParam) || !BindFields(query, 2, week.Bytes(), kParamWeekFields, false)
        || !StepDone(query))
        return false;
    // The week's id is found the same way, as the largest id_week under this header; 0 means
    // nothing came back.
    const int64_t idWeek = ScalarById(db, "SELECT max(id_week) FROM t_rzk04_param_week WHERE id_param=?;", idParam);
    if (idWeek == 0)
        return false;
    // One insert serves all 7 × 2 × 2 = 28 points: for each point, day, np, nl, hour and minute
    // are bound, then the statement is stepped and reset.
    if (!query.Prepare("INSERT INTO t_rzk04_param_week_val (id_week, nd, np, nl, h, m) VALUES (?,?,?,?,?,?);")
        || !query.BindInt64(1, idWeek))
        return false;
    for (unsigned nd = 0; nd < 7; ++nd) {
        for (unsigned np = 0; np < 2; ++np) {
            for (unsigned nl = 0; nl < 2; ++nl) {
                const _WEEK_POINT_RZK& point = week.Point(nd, np, nl);
                if (!query.BindInt(2, static_cast<int>(nd)) || !query.BindInt(3, static_cast<int>(np))
                    || !query.BindInt(4, static_cast<int>(nl)) || !query.BindInt(5, point.h)
                    || !query.BindInt(6, point.m) || !StepDone(query) || !query.Reset())
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool CPrgSQLiteDBDKS::SaveParamSet(int idDev, const _CONT_RZK04* cont, const _PUMP_RZK04* pump,
                                   const _WEEK_RZK04* week, const QDateTime& readTime)
{
    // If any group is missing, the call does nothing and reports success.
    if (!cont || !pump || !week)
        return true;
    // The header, both groups and the week commit together; any early return rolls all of them
    // back.
    CTransaction transaction(GetDB());
    if (!transaction.IsOpen())
        return false;
    const int64_t idParam = InsertParamHeader(GetDB(), idDev, ReadingTimeText(readTime));
    if (idParam == 0)
        return false;
    CSQLiteStatementQuery query(GetDB());
    if (!query.Prepare("INSERT INTO t_rzk04_param_cont (id_param, sa, moc, ctrl_coef, poll_rate, full_move, "
                       "min_imp, sens_water, t_norm, t_low, t_em_low, t_em_up, t_lim_low, t_lim_up, p1_m25, "
                       "p2_m20, p3_m15, p4_m10, p5_m05, p6_m00, p7_p05, p8_p10, p1_m25_l, p2_m20_l, p3_m15_l, "
                       "p4_m10_l, p5_m05_l, p6_m00_l, p7_p05_l, p8_p10_l, time_dev, crc) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);")
        || !query.BindInt64(1, idParam) || !BindFields(query, 2, cont->Bytes(), kParamContFields, false)
        || !StepDone(query))
        return false;
    if (!query.Prepare("INSERT INTO t_rzk04_param_pump (id_param, tcp, moc, dry, pmp_er, mod_avr, pump_del, "
                       "pump_lim, rest, time_dev, crc) VALUES (?,?,?,?,?,?,?,?,?,?,?);")
        || !query.BindInt64(1, idParam) || !BindFields(query, 2, pump->Bytes(), kParamPumpFields, false)
        || !StepDone(query))
        return false;
    // The group query is finalized before InsertWeek opens its own statements on the same
    // database.
    query.Finalize();
    if (!InsertWeek(GetDB(), idParam, *week))
        return false;
    return transaction.Commit();
}

namespace {

QDateTime ReadingTimeOf(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool CPrgSQLiteDBDKS::LoadLastCurVal(int typeDev, int idDev, QByteArray& record, QDateTime& readTime)
{
    // GetCurDataSize gives the record length for the type; 0 marks a type with no current
    // readings.
    const size_t size = GetCurDataSize(typeDev);
    if (size == 0)
        return false;
    CSQLiteStatementQuery query(GetDB());
    // Type 5 readings are a raw blob, checked only for length and returned unchanged.
    if (typeDev == 5) {
        if (!QueryById(query, "SELECT time_shtamp, cur_val_raw FROM t_rzk_cur_val WHERE id_dev=? "
                              "ORDER BY time_shtamp DESC LIMIT 1;", idDev))
            return false;
        const QByteArray raw = query.GetBlob(1);
        if (raw.size() != static_cast<qsizetype>(size))
            return false;
        // The stamp is parsed with second precision; an unparsable stamp fails the load.
        readTime = ReadingTimeOf(query.GetString(0));
        record = raw;
        return readTime.isValid();
    }
    // Types 1 and 6 read the RZK04 columns; every other type that reaches here reads the RZK05
    // table.
    const bool oneLoop = typeDev == 1 || typeDev == 6;
    const char* sql = oneLoop
        ? "SELECT time_shtamp, sa, time_dev, flgs, mod_a, br_ev, err_faul, outp_inp, v_bat, t_o, t_0, t_1, t_2, "
          "t_3, t_4 FROM t_rzk04_cur_val WHERE id_dev=? ORDER BY time_shtamp DESC LIMIT 1;"
        : "SELECT time_shtamp, cfg, time_dev, flgs, mod_a, mod_b, err, t_cpu, v_bat, t_a, t_b, t_1, t_2, t_3, t_4, "
          "t_5, t_6, d_i, r_o, pi_1, pi_2, op_tm_p1, op_tm_p2, op_tm_p3, op_tm_p4 FROM t_rzk05_cur_val "
          "WHERE id_dev=? ORDER BY time_shtamp DESC LIMIT 1;";
    if (!QueryById(query, sql, idDev))
        return false;
    // The buffer starts zeroed at the type's size, and StoreFields fills it from column 1, after
    // the stamp.
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    if (!StoreFields(query, 1, reinterpret_cast<uint8_t*>(bytes.data()), oneLoop ? kCurValRZK04Fields : kCurValRZK05Fields))
        return false;
    readTime = ReadingTimeOf(query.GetString(0));
    if (!readTime.isValid())
        return false;
    // record is written only when everything succeeded, though readTime may already hold an
    // invalid value.
    record = bytes;
    return true;
}
