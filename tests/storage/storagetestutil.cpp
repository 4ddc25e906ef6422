/*
 * Helpers for the storage tests. They read single values, run SQL on a file through a short-lived
 * connection of its own, and build files of older versions from the program's scripts. The fixture
 * opens a current database in a fresh temporary folder before each test.
 */
#include "storagetestutil.h"

namespace storage_test {

// Only the first column of the first row is read; a query that fails to prepare or gives no row
// yields an empty array.
QByteArray Scalar(SQLite3::CSQLiteDB& db, const char* sql)
{
    SQLite3::CSQLiteStatementQuery query(db);
    if (!query.Prepare(sql) || !query.Step())
        return {};
    return query.GetText(0);
}

// Failure or no row gives -1, so a stored -1 reads the same as a failure.
int64_t ScalarInt(SQLite3::CSQLiteDB& db, const char* sql)
{
    SQLite3::CSQLiteStatementQuery query(db);
    if (!query.Prepare(sql) || !query.Step())
        return -1;
    return query.GetInt64(0);
}

// The connection is closed when the function returns. The ASSERTs return only from this helper, so
// the calling test goes on after a failure has been recorded.
void ExecOnFile(const QString& path, const QByteArray& sql)
{
    SQLite3::CSQLiteDB db;
    ASSERT_TRUE(db.Open(path.toUtf8()));
    SQLite3::CSQLiteStatementExec exec(db);
    ASSERT_TRUE(exec.Exec(sql)) << exec.GetErrorText().toStdString();
}

void BuildOldDatabase(const QString& path, int minor)
{
    CPrgSQLiteDBDKS scripts;
    ExecOnFile(path, scripts.LoadSql(316));
    // Version 1.0 had neither the parameter tables (1.1) nor the raw current values (1.3).
    ExecOnFile(path, "DROP TABLE t_rzk04_param_week_val; DROP TABLE t_rzk04_param_week;"
                     "DROP TABLE t_rzk04_param_pump; DROP TABLE t_rzk04_param_cont;"
                     "DROP TABLE t_rzk04_param; DROP TABLE t_rzk_cur_val;"
                     "UPDATE t_ver_bd SET num_ver_bd_1=1, num_ver_bd_2=0, comment_bd='Version BD 1.0';");
    // The scripts are in step order and minor runs the first minor of them, so minor must be 0 to
    // 3: 0 leaves the file at 1.0 and 3 brings it to 1.3.
    const int steps[] = {370, 402, 412, 422};
    for (int k = 0; k < minor; ++k)
        ExecOnFile(path, scripts.LoadSql(steps[k]));
}

void CDatabaseTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The file does not exist yet, so this opening creates it.
    ASSERT_TRUE(m_db.OpenDB(Path("test.sqlite"))) << m_sink.errors.join("|").toStdString();
}

} // namespace storage_test
