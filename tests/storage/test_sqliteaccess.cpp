// The thin access classes: result codes, error texts, table cells and statements.
#include "storagetestutil.h"

#include <sqlite3.h>

using namespace storage_test;

namespace {

// Gives each test a fresh database file in its own temporary directory, holding table t with two
// rows.
class AccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // isValid is false when the temporary directory could not be created.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_db.Open(m_dir.filePath("access.sqlite").toUtf8()));
        SQLite3::CSQLiteStatementExec exec(m_db);
        // Row one holds four Cyrillic letters (8 UTF-8 bytes) and a NULL blob. Row two holds
        // 5000000000, which is above 2^31-1 so only a 64-bit read returns it, a NULL text and a
        // two-byte blob that starts with a zero byte. All three statements run in one Exec call.
        ASSERT_TRUE(exec.Exec("CREATE TABLE t (a INTEGER, b TEXT, c BLOB);"
                              "INSERT INTO t VALUES (1, 'один', NULL);"
                              "INSERT INTO t VALUES (5000000000, NULL, x'00ff');"));
    }

    // Declared before m_db, so it is destroyed after it: members are destroyed in reverse order,
    // so the connection is gone before the directory is removed.
    QTemporaryDir m_dir;
    SQLite3::CSQLiteDB m_db;
};

} // namespace

TEST_F(AccessTest, GetCellHoldsNamesInRowZeroAndIsEmptyOutsideTheResult)
{
    SQLite3::CSQLiteStatementTable table(m_db);
    // Before any GetTable call there is no result, and reads answer empty.
    EXPECT_TRUE(table.GetCell(0, 0).isEmpty()) << "no result yet";
    ASSERT_TRUE(table.GetTable("SELECT a, b FROM t ORDER BY a;"));
    // Row 0 holds the column names, so data rows are numbered from 1 and GetRowCount counts only
    // the two data rows.
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetColCount(), 2);
    EXPECT_EQ(table.GetCell(0, 0), QByteArray("a"));
    EXPECT_EQ(table.GetCell(0, 1), QByteArray("b"));
    EXPECT_EQ(QString::fromUtf8(table.GetCell(1, 1)), QStringLiteral("один"));
    // Cells come back as text, so the 64-bit integer arrives as its decimal digits.
    EXPECT_EQ(table.GetCell(2, 0), QByteArray("5000000000"));
    // A NULL cell reads as empty, just like an out-of-range cell or an empty string, so GetCell
    // cannot tell these apart.
    EXPECT_TRUE(table.GetCell(2, 1).isEmpty()) << "NULL cell";
    // Each pair lies just past an edge: row 3 with two data rows, negative indices, column 2 with
    // two columns, and one far outside.
    const std::pair<int, int> outside[] = {{3, 0}, {-1, 0}, {1, 2}, {1, -1}, {100, 100}};
    for (auto [row, col] : outside)
        EXPECT_TRUE(table.GetCell(row, col).isEmpty()) << row << "," << col;

    // A failing query keeps SQLite's text and drops the previous result.
    EXPECT_FALSE(table.GetTable("SELECT nope FROM t;"));
    EXPECT_EQ(table.GetErrorText(), QStringLiteral("no such column: nope"));
    EXPECT_EQ(table.GetResult(), SQLITE_ERROR);
    EXPECT_TRUE(table.GetCell(0, 0).isEmpty());
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST_F(AccessTest, QueryStepsBindsAndReadsColumns)
{
    SQLite3::CSQLiteStatementQuery query(m_db);
    ASSERT_TRUE(query.Prepare("SELECT a, b, c FROM t WHERE a >= ? ORDER BY a;"));
    // Parameters are numbered from 1, as in SQLite's bind API; a >= 2 leaves only the second row.
    ASSERT_TRUE(query.BindInt64(1, 2));
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.GetInt64(0), 5000000000LL);
    EXPECT_TRUE(query.IsNull(1));
    // GetBytes is the byte length of the value: 2 for x'00ff'.
    EXPECT_EQ(query.GetBytes(2), 2);
    // The explicit length keeps the leading zero byte, which a plain C string would end at.
    EXPECT_EQ(query.GetBlob(2), QByteArray("\x00\xff", 2));
    EXPECT_EQ(query.GetInt(7), 0) << "column outside the result";
    EXPECT_EQ(query.GetInt64(-1), 0);
    // Step is false both at the end of the rows and on an error; GetResult (SQLITE_DONE here) and
    // the empty error text tell the two apart.
    EXPECT_FALSE(query.Step()) << "ran to completion";
    EXPECT_EQ(query.GetResult(), SQLITE_DONE);
    EXPECT_TRUE(query.GetErrorText().isEmpty());

    // Reset rewinds the statement so it can run again; the new binding replaces 2, and a >= 0
    // makes the first row (a = 1) come first.
    ASSERT_TRUE(query.Reset());
    ASSERT_TRUE(query.BindInt(1, 0));
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.GetString(1), QStringLiteral("один"));
    // Each of the four Cyrillic letters takes 2 bytes in UTF-8.
    EXPECT_EQ(query.GetBytes(1), 8) << "UTF-8 bytes";
    EXPECT_TRUE(query.Finalize());
    // After Finalize, column reads answer 0 instead of touching a released statement.
    EXPECT_EQ(query.GetInt(0), 0) << "nothing compiled";
    EXPECT_TRUE(query.Finalize()) << "nothing to finalize";
}

TEST_F(AccessTest, FailuresKeepTheResultCodeAndSqliteText)
{
    SQLite3::CSQLiteStatementExec exec(m_db);
    EXPECT_FALSE(exec.Exec("INSERT INTO nowhere VALUES (1);"));
    EXPECT_EQ(exec.GetErrorText(), QStringLiteral("no such table: nowhere"));
    // An empty SQL text counts as a failure rather than as a statement with nothing to do.
    EXPECT_FALSE(exec.Exec(QByteArray()));
    EXPECT_TRUE(exec.Exec("SELECT 1;"));
    // A successful Exec clears the error text left by the earlier failure.
    EXPECT_TRUE(exec.GetErrorText().isEmpty());

    SQLite3::CSQLiteStatementQuery query(m_db);
    // A syntax error leaves the statement unprepared, and Step on it then answers false.
    EXPECT_FALSE(query.Prepare("SELEKT 1;"));
    EXPECT_FALSE(query.IsPrepared());
    EXPECT_FALSE(query.Step());
    ASSERT_TRUE(query.Prepare("INSERT INTO t(a) VALUES (?);"));
    // The statement has one parameter, so index 2 fails and SQLite's SQLITE_RANGE is kept as the
    // result code.
    EXPECT_FALSE(query.BindInt(2, 1)) << "parameter index out of range";
    EXPECT_EQ(query.GetResult(), SQLITE_RANGE);
}

TEST_F(AccessTest, CloseFinalizesOpenStatementsAndTheyStaySafe)
{
    SQLite3::CSQLiteStatementQuery query(m_db);
    ASSERT_TRUE(query.Prepare("SELECT a FROM t;"));
    // The statement is stopped midway, with a row pending, when the connection is closed below.
    ASSERT_TRUE(query.Step());
    EXPECT_TRUE(m_db.Close());
    EXPECT_FALSE(m_db.IsOpen());
    EXPECT_TRUE(m_db.Close()) << "closing a closed connection succeeds";
    // The test expects Close to have finalized the open statement, which then reports itself as
    // not prepared.
    EXPECT_FALSE(query.IsPrepared());
    EXPECT_FALSE(query.Step());
    EXPECT_EQ(query.GetInt(0), 0);
    // Destroying the query after the close must not touch the finalized handle (ASan would see it).

    SQLite3::CSQLiteStatementExec exec(m_db);
    // An Exec bound to a closed connection fails instead of reopening it.
    EXPECT_FALSE(exec.Exec("SELECT 1;")) << "no connection";
}
