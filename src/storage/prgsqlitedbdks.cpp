/*
 * Defines what a correct file of this program looks like and how older files are raised.
 * CheckTables removes the program's own optional tables from the table list and compares what
 * remains with one fixed, sorted list. UpdateDB runs the stored upgrade scripts one after another,
 * each in its own transaction, up to minor version 4.
 */
#include "storage/prgsqlitedbdks.h"

#include "storage/sqlitestatement.h"

#include <algorithm>
#include <array>

QString CPrgSQLiteDBDKS::GetNameDB() const
{
    return QStringLiteral("DKS_RZK Data Base");
}

const std::vector<QByteArray>& CPrgSQLiteDBDKS::TableNames()
{
    // This order must match the table query's order exactly, because CheckTables compares the
    // whole vector.
    static const std::vector<QByteArray> names = {
        "sqlite_sequence",    "t_connect",          "t_dev",
        "t_dev_id_data",      "t_net_dev",          "t_obj_ctrl",
        "t_param_com",        "t_param_modem",      "t_param_tcpip",
        "t_rzk04_arch_h",     "t_rzk04_cur_val",    "t_rzk04_param",
        "t_rzk04_param_cont", "t_rzk04_param_pump", "t_rzk04_param_week",
        "t_rzk04_param_week_val", "t_rzk05_arch_h", "t_rzk05_cur_val",
        "t_rzk_cur_val",      "t_ver_bd",
    };
    return names;
}

const std::vector<QByteArray>& CPrgSQLiteDBDKS::OwnTableNames()
{
    static const std::vector<QByteArray> names = {"t_dev_param_hist"};
    return names;
}

bool CPrgSQLiteDBDKS::CheckTables(const SQLite3::CSQLiteStatementTable& tables) const
{
    std::vector<QByteArray> found;
    for (int k = 1; k <= tables.GetRowCount(); ++k) {
        QByteArray name = tables.GetCell(k, 0);
        // Own tables are skipped wherever they sort, so a file passes with or without
        // t_dev_param_hist. Any other extra, missing or differently ordered name fails.
        if (std::find(OwnTableNames().begin(), OwnTableNames().end(), name) == OwnTableNames().end())
            found.push_back(std::move(name));
    }
    return found == TableNames();
}

namespace {

struct SUpdateStep
{
    // The minor version a step starts from, the one it leaves, and the id of its upgrade script.
    const char* fromMinor;
    const char* toMinor;
    int idSql;
};

// Each step takes the version left by the one before it, so a 1.0 database goes all the way.
constexpr std::array<SUpdateStep, 4> kUpdateSteps = {{
    {"0", "1", 370},
    {"1", "2", 402},
    {"2", "3", 412},
    {"3", "4", 422},
}};

} // namespace

bool CPrgSQLiteDBDKS::UpdateDB(QByteArray& major, QByteArray& minor, bool& upgraded)
{
    upgraded = false;
    for (const SUpdateStep& step : kUpdateSteps) {
        // Example: a 1.2 database skips the first two steps and runs 2 to 3; because minor is now
        // "3", the last step also runs, leaving 1.4. A major other than "1" runs nothing and is
        // refused later by the version test.
        if (major != "1" || minor != step.fromMinor)
            continue;
        // A failed step stops the chain; the steps before it are already committed, and its
        // message has already been shown.
        if (!RunUpdateStep(step.idSql, step.fromMinor, step.toMinor))
            return false;
        minor = step.toMinor;
        upgraded = true;
    }
    return true;
}

bool CPrgSQLiteDBDKS::RunUpdateStep(int idSql, const char* from, const char* to)
{
    const QByteArray script = LoadSqlUtf8(idSql);
    if (script.isEmpty()) {
        // The version numbers are filled in with arg, so ShowDBError receives no arguments here.
        ShowDBError(QStringLiteral("Отсутствует скрипт обновления базы данных с версии 1.%1 на "
                                   "версию 1.%2.")
                        .arg(QLatin1String(from), QLatin1String(to)));
        return false;
    }
    return ExecScriptInTransaction(
        script, QStringLiteral("Ошибка работы с базой данных.\nНевозможно начать транзакцию."),
        QStringLiteral("Ошибка обновления структуры базы данных.\nОшибка:\"%s\"."));
}
