/*
 * Reads back the newest RZK04 settings set of a device. It takes the header with the latest stamp,
 * then its controller, pump and week rows, each stored column by column and turned back into a
 * host-order record, and finally the week's points. Everything is loaded into locals and copied to
 * the outputs only when every step succeeds, so a failed load leaves the caller's records
 * unchanged.
 */
#include "storage/dbquery_p.h"
#include "storage/devdatabind_p.h"
#include "storage/prgsqlitedbdks.h"

#include "device/rzkparam.h"

using SQLite3::CSQLiteStatementQuery;
using namespace storage_detail;

namespace {

// One stored group row (columns in the fields' order) back into its host-order record.
template <typename R>
bool LoadGroupRow(SQLite3::CSQLiteDB& db, const char* sql, int64_t id, int firstColumn,
                  std::span<const SFieldBind> fields, R& record)
{
    CSQLiteStatementQuery query(db);
    if (!QueryById(query, sql, id))
        return false;
    // The zeroed buffer has the record's size; StoreFields writes the columns from firstColumn on,
    // and FromHost parses the result into the record.
    QByteArray bytes(static_cast<qsizetype>(sizeof(R)), '\0');
    return StoreFields(query, firstColumn, reinterpret_cast<uint8_t*>(bytes.data()), fields) && record.FromHost(bytes);
}

} // namespace

bool CPrgSQLiteDBDKS::LoadLastParamSet(int idDev, _CONT_RZK04& cont, _PUMP_RZK04& pump, _WEEK_RZK04& week,
                                       QDateTime& readTime)
{
    CSQLiteStatementQuery header(GetDB());
    // Ties on the stamp go to the larger id_param, the header inserted last.
    if (!QueryById(header, "SELECT id_param, time_shtamp FROM t_rzk04_param WHERE id_dev=? "
                           "ORDER BY time_shtamp DESC, id_param DESC LIMIT 1;", idDev))
        return false;
    const int64_t idParam = header.GetInt64(0);
    const QDateTime time = QDateTime::fromString(header.GetString(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return false;
    _CONT_RZK04 c;
    _PUMP_RZK04 p;
    _WEEK_RZK04 w;
    if (!LoadGroupRow(GetDB(),
                      "SELECT sa, moc, ctrl_coef, poll_rate, full_move, min_imp, sens_water, t_norm, t_low, t_em_low, "
                      "t_em_up, t_lim_low, t_lim_up, p1_m25, p2_m20, p3_m15, p4_m10, p5_m05, p6_m00, p7_p05, p8_p10, "
                      "p1_m25_l, p2_m20_l, p3_m15_l, p4_m10_l, p5_m05_l, p6_m00_l, p7_p05_l, p8_p10_l, time_dev, crc "
                      "FROM t_rzk04_param_cont WHERE id_param=?;",
                      idParam, 0, kParamContFields, c)
        || !LoadGroupRow(GetDB(),
                         "SELECT tcp, moc, dry, pmp_er, mod_avr, pump_del, pump_lim, rest, time_dev, crc "
                         "FROM t_rzk04_param_pump WHERE id_param=?;",
                         idParam, 0, kParamPumpFields, p)
        || !LoadGroupRow(GetDB(), "SELECT id_week, time_dev, crc FROM t_rzk04_param_week WHERE id_param=?;", idParam, 1,
                         kParamWeekFields, w))
        return false;
    // The week row's group fields start at column 1, after id_week, which is fetched again here to
    // select the week's points.
    const int64_t idWeek = ScalarById(GetDB(), "SELECT id_week FROM t_rzk04_param_week WHERE id_param=?;", idParam);
    CSQLiteStatementQuery points(GetDB());
    if (!points.Prepare("SELECT nd, np, nl, h, m FROM t_rzk04_param_week_val WHERE id_week=?;")
        || !points.BindInt64(1, idWeek))
        return false;
    while (points.Step()) {
        const int nd = points.GetInt(0);
        const int np = points.GetInt(1);
        const int nl = points.GetInt(2);
        // Points outside the 7 × 2 × 2 grid are refused, since they have no place in the week.
        if (nd < 0 || nd >= 7 || np < 0 || np >= 2 || nl < 0 || nl >= 2)
            return false;
        _WEEK_POINT_RZK& point = w.Point(unsigned(nd), unsigned(np), unsigned(nl));
        point.h = static_cast<uint8_t>(points.GetInt(3));
        point.m = static_cast<uint8_t>(points.GetInt(4));
    }
    // Step is false both at the end and on error; an error text marks the error case.
    if (!points.GetErrorText().isEmpty())
        return false;
    cont = c;
    pump = p;
    week = w;
    readTime = time;
    return true;
}
