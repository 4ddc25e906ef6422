// The structure of a new database equals, table by table, the declarations users' files rely on.
#include "storagetestutil.h"

#include <QFile>
#include <QRegularExpression>

#include <map>

using namespace storage_test;

namespace {

// Spacing does not matter to SQLite; everything else in a declaration does.
QString Normalized(QString sql)
{
    // Turns every run of whitespace, newlines included, into one space, so "CREATE TABLE t (\n  a
    // INTEGER,\n  b TEXT\n)" becomes "CREATE TABLE t ( a INTEGER, b TEXT )".
    sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    sql.replace(QRegularExpression(QStringLiteral(" ?([(),]) ?")), QStringLiteral("\\1"));
    return sql.trimmed();
}

// Table name -> "CREATE TABLE name (decl, decl, ...)" built from the fixture file.
std::map<QString, QString> ExpectedDeclarations()
{
    // The fixture is read by this loop as follows. Lines starting with '#' are comments. A line
    // that does not start with a space names a table. A line indented by spaces is a column
    // declaration of the table named last.
    QFile file(QStringLiteral(DKS_STORAGE_FIXTURES "/schema_1_4.txt"));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void. If opening fails, nothing is read, the map comes back empty and the size check in the
    // test fails instead.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // std::map orders tables by name, so the declaration order of the fixture is lost here. The
    // order test reads the file again for that reason.
    std::map<QString, QStringList> columns;
    QString table;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        // Only a leading space marks a declaration, so a line indented with a tab would be taken
        // as a table name.
        if (!line.startsWith(QLatin1Char(' '))) {
            table = line.trimmed();
            continue;
        }
        // Static, so the pattern is compiled once for all lines and calls.
        static const QRegularExpression fk(QStringLiteral("@FK (\\S+)"));
        QString decl = line.trimmed();
        // Expands the shorthand, e.g. "x @FK p" becomes "x INTEGER NOT NULL REFERENCES p ON DELETE
        // CASCADE ON UPDATE CASCADE"; the captured table name replaces \1.
        decl.replace(fk, QStringLiteral("INTEGER NOT NULL REFERENCES \\1 ON DELETE CASCADE ON UPDATE CASCADE"));
        columns[table].push_back(decl);
    }
    std::map<QString, QString> expected;
    // The built text passes through the same Normalized as the text from sqlite_master, so spacing
    // differences on either side cannot cause a mismatch.
    for (const auto& [name, decls] : columns)
        expected[name] = Normalized(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, decls.join(QStringLiteral(", "))));
    return expected;
}

} // namespace

TEST_F(CDatabaseTest, EveryTableIsDeclaredExactlyAsExpected)
{
    const auto expected = ExpectedDeclarations();
    // The fixture must describe exactly 19 tables; adding or removing one there means changing
    // this number too.
    ASSERT_EQ(expected.size(), 19u);
    SQLite3::CSQLiteStatementQuery query(Conn());
    // sqlite_sequence is created by SQLite itself for AUTOINCREMENT tables, so the fixture does
    // not declare it.
    ASSERT_TRUE(query.Prepare("SELECT name, sql FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence';"));
    size_t seen = 0;
    while (query.Step()) {
        const QString name = query.GetString(0);
        // Adds the table name to every failure reported in this iteration.
        SCOPED_TRACE(name.toStdString());
        const auto it = expected.find(name);
        // ASSERT stops the test at the first table the fixture does not know.
        ASSERT_NE(it, expected.end()) << "unexpected table";
        EXPECT_EQ(Normalized(query.GetString(1)).toStdString(), it->second.toStdString());
        ++seen;
    }
    // Each table found in the database matched one expected entry, so equal counts mean no fixture
    // table is missing from the database.
    EXPECT_EQ(seen, expected.size());
}

TEST_F(CDatabaseTest, TablesAreCreatedInTheirDeclaredOrder)
{
    // rowid order of sqlite_master is creation order; the creation script follows the
    // declaration order of the fixture.
    QFile file(QStringLiteral(DKS_STORAGE_FIXTURES "/schema_1_4.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList fixtureOrder;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Picks the table-name lines by the same rules the declaration reader uses, in file order.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1Char(' ')))
            fixtureOrder.push_back(line.trimmed());
    }
    QStringList created;
    SQLite3::CSQLiteStatementQuery query(Conn());
    ASSERT_TRUE(query.Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence' ORDER BY rowid;"));
    while (query.Step())
        created.push_back(query.GetString(0));
    // QStringList equality compares both the names and their positions.
    EXPECT_EQ(created, fixtureOrder);
}
