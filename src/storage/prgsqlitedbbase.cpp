/*
 * Opens a program's SQLite file and proves it fit for use. OpenDB closes any earlier connection,
 * opens the path and runs the settings script. CheckDB then lists the tables and builds the
 * structure from the create script when the file has none. It compares the stored type name, lets
 * UpdateDB raise an older version, compares the version with the program's and hands the table
 * list to CheckTables. Scripts come from the compiled-in resources by id, and every failure goes
 * to the message sink as one text ending in the closing line.
 */
#include "storage/prgsqlitedbbase.h"

#include "storage/messagesink.h"
#include "storage/sqlitestatement.h"

#include <QFile>

namespace {

// The fallback table list when no script id is given; it is sorted by name because a table check
// may compare the names in order.
const char* const kTablesSql = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;";
// The fallback version query; CheckDB reads its three columns by position as major, minor and type
// name.
const char* const kVersionSql = "SELECT num_ver_bd_1, num_ver_bd_2, name_prg_bd FROM t_ver_bd;";

// Where scripts of a resource type are kept among the program's compiled-in files.
QString ResourceFolder(const QString& type)
{
    // Only the type SQL_STMT has a folder; any other type gives an empty path, and LoadSql then
    // answers empty for every id.
    return type == QLatin1String("SQL_STMT") ? QStringLiteral(":/sql/") : QString();
}

} // namespace

QString DBErrorText(const QString& format, const QStringList& args)
{
    QString text = format + QStringLiteral("\nДальнейшая работа не возможна!");
    // Arguments are inserted one by one so that a "%s" inside an argument stays as it is.
    qsizetype from = 0;
    for (const QString& arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        // Example: format "a %s b %s" with args "x%s" and "y" gives "a x%s b y", because the
        // search resumes after the inserted text. Surplus arguments are dropped, and a "%s" left
        // without an argument stays in the text.
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

CPrgSQLiteDBBase::~CPrgSQLiteDBBase()
{
    // The result of closing is not looked at; Close itself finalizes any statements still open
    // before closing.
    m_db.Close();
}

bool CPrgSQLiteDBBase::UpdateDB(QByteArray&, QByteArray&, bool& upgraded)
{
    // No upgrade by default: the version stays as read, and CheckDB then compares it with the
    // program's.
    upgraded = false;
    return true;
}

bool CPrgSQLiteDBBase::CheckTables(const SQLite3::CSQLiteStatementTable&) const
{
    // Without an override the table check never passes, so CheckDB always ends with the
    // table-mismatch message.
    return false;
}

void CPrgSQLiteDBBase::ShowDBError(const QString& format, const QStringList& args)
{
    // With no sink set nothing is shown, but callers still answer false.
    if (m_sink)
        m_sink->ShowError(DBErrorText(format, args), QStringLiteral("Ошибка"));
}

QByteArray CPrgSQLiteDBBase::LoadSql(int id) const
{
    const QString folder = ResourceFolder(GetSqlResType());
    if (folder.isEmpty() || id == 0)
        return {};
    // Example: id 316 with the folder ":/sql/" opens ":/sql/316.sql"; a missing file gives an
    // empty script.
    QFile file(folder + QString::number(id) + QStringLiteral(".sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray CPrgSQLiteDBBase::LoadSqlUtf8(int id) const
{
    // The stored bytes are read through the local 8-bit code page, not as UTF-8, and then
    // re-encoded as UTF-8.
    return SQLite3::ToUtf8(QString::fromLocal8Bit(LoadSql(id)));
}

bool CPrgSQLiteDBBase::OpenDB(const QString& path)
{
    const QByteArray pathUtf8 = SQLite3::ToUtf8(path);
    // Close comes first so that an earlier connection is released; if it fails, Open is skipped
    // and the message carries Close's error text.
    const bool opened = m_db.Close() && m_db.Open(pathUtf8);
    if (!opened) {
        ShowDBError(QStringLiteral("Ошибка открытия базы данных:\n\"%s\"\nОшибка:\"%s\"."),
                    {path, m_db.GetErrorText()});
        return false;
    }
    // Id 0 means no settings script, and this step is skipped.
    if (GetIdSqlPragma() != 0) {
        SQLite3::CSQLiteStatementExec exec(m_db);
        if (!exec.Exec(LoadSqlUtf8(GetIdSqlPragma()))) {
            ShowDBError(QStringLiteral("Ошибка выполнения запроса установки параметров базы "
                                       "данных:\n\"%s\"\nОшибка:\"%s\"\n."),
                        {path, exec.GetErrorText()});
            // Closing on this and every later failure keeps the rule that false leaves no
            // connection open.
            m_db.Close();
            return false;
        }
    }
    if (!CheckDB()) {
        m_db.Close();
        return false;
    }
    return true;
}

bool CPrgSQLiteDBBase::QueryTables(SQLite3::CSQLiteStatementTable& tables)
{
    const QByteArray sql = GetIdSqlTables() != 0 ? LoadSqlUtf8(GetIdSqlTables())
                                                 : QByteArray(kTablesSql);
    if (tables.GetTable(sql))
        return true;
    ShowDBError(QStringLiteral("Ошибка выполнения запроса структуры базы данных.\nОшибка:\"%s\"."),
                {tables.GetErrorText()});
    return false;
}

bool CPrgSQLiteDBBase::CheckDB()
{
    SQLite3::CSQLiteStatementTable tables(m_db);
    if (!QueryTables(tables))
        return false;
    // No rows and no columns means the file holds no tables at all, as in a new file. The list is
    // read again after creating so that the checks below see the new tables.
    if (tables.GetRowCount() == 0 && tables.GetColCount() == 0) {
        if (!CreateDB() || !QueryTables(tables))
            return false;
    }

    SQLite3::CSQLiteStatementTable version(m_db);
    const QByteArray versionSql = GetIdSqlVersion() != 0 ? LoadSqlUtf8(GetIdSqlVersion())
                                                         : QByteArray(kVersionSql);
    if (!version.GetTable(versionSql)) {
        ShowDBError(QStringLiteral("Ошибка выполнения запроса типа и версии базы данных.\n"
                                   "Ошибка:\"%s\"."),
                    {version.GetErrorText()});
        return false;
    }
    // The version is kept as bytes because UpdateDB raises it by rewriting these values in place.
    QByteArray major = version.GetCell(1, 0);
    QByteArray minor = version.GetCell(1, 1);
    const QString name = SQLite3::FromUtf8(version.GetCell(1, 2));
    if (name != GetNameDB()) {
        ShowDBError(QStringLiteral("Ошибка типа базы данных!\nИмя текущей базы данных:\"%s\"\n"
                                   "Программа может работать только с базами данных, имеющими "
                                   "имя: \"%s\"."),
                    {name, GetNameDB()});
        return false;
    }

    bool upgraded = false;
    if (!UpdateDB(major, minor, upgraded))
        return false;
    // An upgrade may add tables, so the list is read again before CheckTables.
    if (upgraded && !QueryTables(tables))
        return false;

    const QByteArray progMajor = QByteArray::number(GetVerMajor());
    const QByteArray progMinor = QByteArray::number(GetVerMinor());
    // The versions are compared as decimal text: a database read as "1" and "4" matches a program
    // that gives 1 and 4.
    if (major != progMajor || minor != progMinor) {
        ShowDBError(QStringLiteral("Ошибка версии базы данных!\nВерсия текущей базы данных:\"%s\"\n"
                                   "Программа может работать с версиями от \"")
                        + GetVerLowest() + QStringLiteral("\" до \"%s\"."),
                    {QString::fromLatin1(major + '.' + minor),
                     QString::fromLatin1(progMajor + '.' + progMinor)});
        return false;
    }

    if (!CheckTables(tables)) {
        ShowDBError(QStringLiteral("Ошибка в структуре базы данных.\n"
                                   "Ошибка:\"Несоответствие имён таблиц\"."));
        return false;
    }
    return true;
}

bool CPrgSQLiteDBBase::CreateDB()
{
    const QByteArray script = GetIdSqlCreate() != 0 ? LoadSqlUtf8(GetIdSqlCreate()) : QByteArray();
    if (script.isEmpty()) {
        ShowDBError(QStringLiteral("Отсутствует скрипт создания базы."));
        return false;
    }
    return ExecScriptInTransaction(
        script, QStringLiteral("Ошибка начала транзакции с базой данных."),
        QStringLiteral("Ошибка создания структуры базы данных.\nОшибка:\"%s\"."));
}

bool CPrgSQLiteDBBase::ExecScriptInTransaction(const QByteArray& script, const QString& beginFailed,
                                               const QString& scriptFailed)
{
    SQLite3::CSQLiteStatementExec exec(m_db);
    // The script runs inside one transaction, so after the rollback a failing statement leaves
    // none of the script's changes behind.
    if (!exec.Exec("BEGIN TRANSACTION;")) {
        ShowDBError(beginFailed);
        return false;
    }
    if (!exec.Exec(script)) {
        const QString error = exec.GetErrorText();
        ShowDBError(scriptFailed, {error});
        exec.Exec("ROLLBACK TRANSACTION;");
        return false;
    }
    // Another program reading the file keeps the commit from taking place; the structure is
    // then not written, and the connection must not stay inside the transaction.
    if (!exec.Exec("COMMIT TRANSACTION;")) {
        ShowDBError(scriptFailed, {exec.GetErrorText()});
        exec.Exec("ROLLBACK TRANSACTION;");
        return false;
    }
    return true;
}
