// Opening, creating, checking and upgrading database files.
#include "storagetestutil.h"

#include "storage/newdbfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

using namespace storage_test;

namespace {

// OpenFails checks that every failed opening's message ends with this sentence.
const QString kTail = QStringLiteral("\nДальнейшая работа не возможна!");

// Each test gets a fresh temporary folder and a database object that reports into m_sink. Path()
// without an argument names db.sqlite in that folder.
class OpenDBTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name = QStringLiteral("db.sqlite")) const { return m_dir.filePath(name); }

    // The one message shown by a failed opening; the database must be left closed.
    QString OpenFails(const QString& path)
    {
        // EXPECT rather than ASSERT, so every check is recorded and the message can still be
        // returned.
        EXPECT_FALSE(m_db.OpenDB(path));
        EXPECT_FALSE(m_db.IsOpen());
        EXPECT_EQ(m_sink.errors.size(), 1);
        // Calling front() on an empty list is undefined. Returning an empty text here makes the
        // caller's comparison fail instead.
        if (m_sink.errors.isEmpty())
            return {};
        EXPECT_EQ(m_sink.captions.front(), QStringLiteral("Ошибка"));
        EXPECT_TRUE(m_sink.errors.front().endsWith(kTail)) << m_sink.errors.front().toStdString();
        return m_sink.errors.front();
    }

    QTemporaryDir m_dir;
    CRecordingSink m_sink;
    CPrgSQLiteDBDKS m_db{&m_sink};
};

// Table names in name order, so a comparison with TableNames() needs that list sorted by name too.
// Rows run from 1 to GetRowCount inclusive.
std::vector<QByteArray> TableList(SQLite3::CSQLiteDB& db)
{
    SQLite3::CSQLiteStatementTable table(db);
    EXPECT_TRUE(table.GetTable("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"));
    std::vector<QByteArray> names;
    for (int row = 1; row <= table.GetRowCount(); ++row)
        names.push_back(table.GetCell(row, 0));
    return names;
}

// Maps each table name to the CREATE text SQLite keeps for it, so comparing two maps compares
// exact declarations. sqlite_sequence is left out because SQLite creates it on its own.
std::map<QByteArray, QByteArray> StoredDeclarations(SQLite3::CSQLiteDB& db)
{
    std::map<QByteArray, QByteArray> decl;
    SQLite3::CSQLiteStatementQuery query(db);
    EXPECT_TRUE(query.Prepare("SELECT name, sql FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence';"));
    while (query.Step())
        decl[query.GetText(0)] = query.GetText(1);
    return decl;
}

// The file must hold exactly one version row: 1.4, the exact program name and the given comment.
void ExpectVersionRow(SQLite3::CSQLiteDB& db, const char* comment)
{
    SQLite3::CSQLiteStatementQuery query(db);
    ASSERT_TRUE(query.Prepare("SELECT num_ver_bd_1, num_ver_bd_2, name_prg_bd, comment_bd FROM t_ver_bd;"));
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.GetInt(0), 1);
    EXPECT_EQ(query.GetInt(1), 4);
    EXPECT_EQ(query.GetText(2), QByteArray("DKS_RZK Data Base"));
    EXPECT_EQ(query.GetText(3), QByteArray(comment));
    EXPECT_FALSE(query.Step()) << "exactly one version row";
}

} // namespace

TEST_F(OpenDBTest, MissingFileIsCreatedAtVersion14WithTheTwentyTables)
{
    ASSERT_TRUE(m_db.OpenDB(Path())) << m_sink.errors.join("|").toStdString();
    EXPECT_TRUE(m_sink.errors.isEmpty());
    ExpectVersionRow(m_db.GetDB(), "Version BD 1.4");
    EXPECT_EQ(TableList(m_db.GetDB()), CPrgSQLiteDBDKS::TableNames());
    // These settings come from script 313: foreign keys on, synchronous OFF (0) and temp_store
    // MEMORY (2).
    EXPECT_EQ(ScalarInt(m_db.GetDB(), "PRAGMA foreign_keys;"), 1);
    EXPECT_EQ(ScalarInt(m_db.GetDB(), "PRAGMA synchronous;"), 0);
    EXPECT_EQ(ScalarInt(m_db.GetDB(), "PRAGMA temp_store;"), 2);
}

// A zero-length file counts as new and is given the full structure.
TEST_F(OpenDBTest, EmptyExistingFileCountsAsNewAndReopensUnchanged)
{
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(m_db.OpenDB(Path()));
    ExpectVersionRow(m_db.GetDB(), "Version BD 1.4");

    // A second opening of the same file checks it and creates nothing.
    CPrgSQLiteDBDKS again(&m_sink);
    ASSERT_TRUE(again.OpenDB(Path()));
    ExpectVersionRow(again.GetDB(), "Version BD 1.4");
    EXPECT_TRUE(m_sink.errors.isEmpty());
}

TEST_F(OpenDBTest, OlderVersionsAreUpgradedInOneOpeningKeepingTheirRows)
{
    CPrgSQLiteDBDKS fresh;
    ASSERT_TRUE(fresh.OpenDB(Path("fresh.sqlite")));
    // The reference is the exact set of declarations in a freshly created current file. Every
    // upgraded file must match it.
    const auto expected = StoredDeclarations(fresh.GetDB());

    for (int minor = 0; minor <= 3; ++minor) {
        SCOPED_TRACE(minor);
        const QString path = Path(QStringLiteral("v1_%1.sqlite").arg(minor));
        BuildOldDatabase(path, minor);
        // The row is written from outside the program before the upgrade and must survive it.
        ExecOnFile(path, "INSERT INTO t_obj_ctrl(name, comment_dop) VALUES('Котельная', '');");
        CPrgSQLiteDBDKS db(&m_sink);
        ASSERT_TRUE(db.OpenDB(path)) << m_sink.errors.join("|").toStdString();
        ExpectVersionRow(db.GetDB(), "Version BD 1.4");
        EXPECT_EQ(TableList(db.GetDB()), CPrgSQLiteDBDKS::TableNames());
        EXPECT_EQ(StoredDeclarations(db.GetDB()), expected);
        EXPECT_EQ(Scalar(db.GetDB(), "SELECT name FROM t_obj_ctrl;"), QByteArray("Котельная"));
    }
    EXPECT_TRUE(m_sink.errors.isEmpty());
}

TEST_F(OpenDBTest, FailingStepLeavesEarlierStepsCommitted)
{
    // A 1.1 file that already holds a table the step to 1.3 creates: 1.1 -> 1.2 succeeds,
    // 1.2 -> 1.3 fails and is rolled back.
    BuildOldDatabase(Path(), 1);
    // This table blocks the step that creates it, while the step to 1.2 goes through.
    ExecOnFile(Path(), "CREATE TABLE t_rzk_cur_val (x INTEGER);");
    const QString text = OpenFails(Path());
    EXPECT_EQ(text, QStringLiteral("Ошибка обновления структуры базы данных.\n"
                                   "Ошибка:\"table t_rzk_cur_val already exists\".")
                        + kTail);

    SQLite3::CSQLiteDB raw;
    ASSERT_TRUE(raw.Open(Path().toUtf8()));
    // Version 1.2 shows that each step is committed on its own: the step before the failure stays.
    EXPECT_EQ(Scalar(raw, "SELECT num_ver_bd_1 || '.' || num_ver_bd_2 || ' ' || comment_bd FROM t_ver_bd;"),
              QByteArray("1.2 Version BD 1.2"));
    EXPECT_EQ(ScalarInt(raw, "SELECT count(*) FROM t_ver_bd;"), 1);

    // Once the obstacle is gone the next opening continues from 1.2.
    SQLite3::CSQLiteStatementExec(raw).Exec("DROP TABLE t_rzk_cur_val;");
    raw.Close();
    // Cleared so that a failure message lists only the errors of this opening.
    m_sink.errors.clear();
    ASSERT_TRUE(m_db.OpenDB(Path())) << m_sink.errors.join("|").toStdString();
    ExpectVersionRow(m_db.GetDB(), "Version BD 1.4");
}

// Another program merely reading the file keeps the creation or upgrade from being committed:
// the opening fails with SQLite's reason, and the file keeps the version it had.
TEST_F(OpenDBTest, CommitRefusedWhileAnotherConnectionReadsFailsTheOpening)
{
    // minor -1 stands for an empty file, which takes the creation path. After the rollback it has
    // no t_ver_bd, so Scalar's query fails and returns the empty text.
    const struct { const char* name; int minor; const char* message; const char* versionAfter; } cases[] = {
        {"empty", -1, "Ошибка создания структуры базы данных.", ""},
        {"v1.0", 0, "Ошибка обновления структуры базы данных.", "1.0"},
        {"v1.3", 3, "Ошибка обновления структуры базы данных.", "1.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("%1.sqlite").arg(QLatin1String(c.name)));
        if (c.minor < 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            BuildOldDatabase(path, c.minor);
        }
        SQLite3::CSQLiteDB reader;
        ASSERT_TRUE(reader.Open(path.toUtf8()));
        SQLite3::CSQLiteStatementExec readerExec(reader);
        // The reader keeps a read transaction open until the ROLLBACK below, so the program's
        // commit cannot get the lock.
        ASSERT_TRUE(readerExec.Exec("BEGIN; SELECT count(*) FROM sqlite_master;"));

        m_sink.errors.clear();
        // A short busy timeout makes the locked commit fail after 50 ms instead of waiting longer.
        m_db.GetDB().SetBusyTimeout(50);
        EXPECT_EQ(OpenFails(path), QString::fromUtf8(c.message) + QStringLiteral("\nОшибка:\"database is locked\".") + kTail);

        ASSERT_TRUE(readerExec.Exec("ROLLBACK;"));
        EXPECT_EQ(Scalar(reader, "SELECT num_ver_bd_1 || '.' || num_ver_bd_2 FROM t_ver_bd;"), QByteArray(c.versionAfter));

        // Once the reader is gone the same file opens as usual.
        m_sink.errors.clear();
        ASSERT_TRUE(m_db.OpenDB(path)) << m_sink.errors.join("|").toStdString();
        ExpectVersionRow(m_db.GetDB(), "Version BD 1.4");
        // Closed, so the next case begins with no database open.
        m_db.GetDB().Close();
    }
}

// A path is a file name even where SQLite would read a URI or a special name.
TEST_F(OpenDBTest, PathsThatLookLikeUrisAreFileNames)
{
    const QDir dir(m_dir.path());
    const QString saved = QDir::currentPath();
    // Relative names resolve in the temporary folder while the current directory points there; it
    // is restored after the loop.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QString& name : {QStringLiteral("file:abc.sqlite?mode=memory"), QStringLiteral(":memory:")}) {
        SCOPED_TRACE(name.toStdString());
        CPrgSQLiteDBDKS db(&m_sink);
        ASSERT_TRUE(db.OpenDB(name)) << m_sink.errors.join("|").toStdString();
        db.GetDB().Close();
        // A non-empty file with that exact name proves the data went to disk, not to memory.
        EXPECT_GT(QFileInfo(dir.path() + QLatin1Char('/') + name).size(), 0) << "the database went into a file of that name";
    }
    QDir::setCurrent(saved);
}

// 1.5 and 2.0 are newer than the program supports, and 0.9 is older than 1.0. The message shows
// the file's version and the accepted range.
TEST_F(OpenDBTest, NewerOrUncoveredVersionsAreRefused)
{
    const struct { int major; int minor; const char* shown; } cases[] = {
        {1, 5, "1.5"}, {2, 0, "2.0"}, {0, 9, "0.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        m_sink.errors.clear();
        const QString path = Path(QString::fromLatin1(c.shown) + ".sqlite");
        // A separate object creates the file, so m_sink sees only the failing opening.
        ASSERT_TRUE(CPrgSQLiteDBDKS().OpenDB(path));
        ExecOnFile(path, QStringLiteral("UPDATE t_ver_bd SET num_ver_bd_1=%1, num_ver_bd_2=%2;")
                             .arg(c.major).arg(c.minor).toUtf8());
        EXPECT_EQ(OpenFails(path),
                  QStringLiteral("Ошибка версии базы данных!\nВерсия текущей базы данных:\"%1\"\n"
                                 "Программа может работать с версиями от \"1.0\" до \"1.4\".")
                          .arg(QLatin1String(c.shown))
                      + kTail);
    }
}

TEST_F(OpenDBTest, TypeNameDifferingInCaseIsRefused)
{
    ASSERT_TRUE(CPrgSQLiteDBDKS().OpenDB(Path()));
    // The name differs from the accepted one only in the case of one letter, and the comparison is
    // case-sensitive.
    ExecOnFile(Path(), "UPDATE t_ver_bd SET name_prg_bd='DKS_RZK Data base';");
    EXPECT_EQ(OpenFails(Path()),
              QStringLiteral("Ошибка типа базы данных!\nИмя текущей базы данных:\"DKS_RZK Data base\"\n"
                             "Программа может работать только с базами данных, имеющими имя: "
                             "\"DKS_RZK Data Base\".")
                  + kTail);
}

TEST_F(OpenDBTest, ExtraOrMissingTableIsRefused)
{
    // All three changes are refused with the same message, so the check compares the names
    // themselves, not just how many tables there are.
    const QByteArray changes[] = {
        "CREATE TABLE t_extra (x INTEGER);",
        "DROP TABLE t_dev_id_data;",
        // Same count, one name replaced.
        "DROP TABLE t_dev_id_data; CREATE TABLE t_dev_id_datb (x INTEGER);",
    };
    for (const QByteArray& change : changes) {
        SCOPED_TRACE(change.constData());
        m_sink.errors.clear();
        // The hash of the change text gives each case its own file.
        const QString path = Path(QString::number(qHash(change)) + ".sqlite");
        ASSERT_TRUE(CPrgSQLiteDBDKS().OpenDB(path));
        ExecOnFile(path, change);
        EXPECT_EQ(OpenFails(path),
                  QStringLiteral("Ошибка в структуре базы данных.\n"
                                 "Ошибка:\"Несоответствие имён таблиц\".")
                      + kTail);
    }
}

TEST_F(OpenDBTest, FileThatIsNotADatabaseIsRefusedWhenTheSettingsAreApplied)
{
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening such a file succeeds. SQLite reports the problem only when the settings script runs,
    // and that is the text checked here.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_EQ(OpenFails(Path()),
              QStringLiteral("Ошибка выполнения запроса установки параметров базы данных:\n\"%1\"\n"
                             "Ошибка:\"file is not a database\"\n.")
                      .arg(Path())
                  + kTail);
    QFile check(Path());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray(4096, 'x')) << "the foreign file is left as it was";
}

TEST_F(OpenDBTest, UnopenablePathGivesTheOpenMessageWithPath)
{
    // The folder does not exist, so SQLite cannot create the file, and the message includes the
    // path.
    const QString path = Path("missing-folder/db.sqlite");
    EXPECT_EQ(OpenFails(path), QStringLiteral("Ошибка открытия базы данных:\n\"%1\"\n"
                                              "Ошибка:\"unable to open database file\".")
                                       .arg(path)
                                   + kTail);
}

// OpenFails also checks IsOpen(), so the database opened first must be closed by the failed
// opening.
TEST_F(OpenDBTest, FailedOpeningClosesThePreviousDatabase)
{
    ASSERT_TRUE(m_db.OpenDB(Path()));
    OpenFails(Path("missing-folder/db.sqlite"));
}

TEST(SqlScripts, AreTheProgramTextsWithCrLfLineEnds)
{
    CPrgSQLiteDBDKS db;
    EXPECT_EQ(db.LoadSql(313), QByteArray("PRAGMA FOREIGN_KEYS = 1;\r\nPRAGMA temp_store = MEMORY;\r\n"
                                          "PRAGMA synchronous = OFF;\r\n"));
    EXPECT_EQ(db.LoadSql(314), QByteArray("SELECT name FROM sqlite_master\r\nWHERE type='table'\r\n"
                                          "ORDER BY name;\r\n"));
    EXPECT_EQ(db.LoadSql(315), QByteArray("SELECT num_ver_bd_1, num_ver_bd_2, name_prg_bd FROM t_ver_bd;\r\n"));
    EXPECT_EQ(db.LoadSql(402), QByteArray("UPDATE t_ver_bd SET num_ver_bd_1=1, num_ver_bd_2=2, "
                                          "comment_bd='Version BD 1.2';\r\n"));
    EXPECT_EQ(db.LoadSql(422), QByteArray("UPDATE t_ver_bd SET num_ver_bd_1=1, num_ver_bd_2=4, "
                                          "comment_bd='Version BD 1.4';\r\n"));
    // These ids must each hold a script: it must not be empty, must end with CR LF, and must have
    // a CR before every LF.
    for (int id : {313, 314, 315, 316, 370, 402, 412, 422}) {
        SCOPED_TRACE(id);
        const QByteArray text = db.LoadSql(id);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.endsWith("\r\n"));
        // Equal counts mean no line ends with a bare LF.
        EXPECT_EQ(text.count("\n"), text.count("\r\n")) << "every line ends with CR LF";
    }
    // An id without a script gives an empty text. The base class has no script for 0.
    EXPECT_TRUE(db.LoadSql(317).isEmpty());
    EXPECT_TRUE(CPrgSQLiteDBBase().LoadSql(0).isEmpty());
}

TEST(NewDBFile, NameFromTheProgramFileAndRefusalOfANonEmptyFile)
{
    // The name is the program file's base name with .sqlite, for both Windows-style and Unix
    // paths.
    EXPECT_EQ(GetNewDBFileName(QStringLiteral("C:/Program Files/DKS/abc.exe")), QStringLiteral("abc.sqlite"));
    EXPECT_EQ(GetNewDBFileName(QStringLiteral("/usr/bin/dks-rzk")), QStringLiteral("dks-rzk.sqlite"));

    QTemporaryDir dir;
    const QString name = QStringLiteral("abc.sqlite");
    QString error;
    EXPECT_TRUE(IsNewDBFolderAccepted(dir.path(), name, &error));
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder is accepted when it has no file of that name or only an empty one. Only a non-empty
    // file is refused, with a message that names the file.
    EXPECT_TRUE(IsNewDBFolderAccepted(dir.path(), name, &error)) << "an empty file is taken over";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_FALSE(IsNewDBFolderAccepted(dir.path(), name, &error));
    EXPECT_EQ(error, QStringLiteral("В выбранной папке уже присутствует файл с именем \"abc.sqlite\".\n"
                                    "Выберите другую папку или удалите файл."));
    // The new path is simply the folder joined with the name.
    EXPECT_EQ(GetNewDBPath(dir.path(), name), dir.filePath(name));
}

TEST(BaseDatabase, WithoutCreationScriptAnEmptyFileIsRefused)
{
    QTemporaryDir dir;
    CRecordingSink sink;
    CPrgSQLiteDBBase base(&sink);
    // The base class has no creation script, so a missing file cannot be created and the opening
    // fails with its own message plus the usual tail.
    EXPECT_FALSE(base.OpenDB(dir.filePath("base.sqlite")));
    ASSERT_EQ(sink.errors.size(), 1);
    EXPECT_EQ(sink.errors.front(), QStringLiteral("Отсутствует скрипт создания базы.") + kTail);
}

TEST_F(OpenDBTest, FailedCreationIsRolledBackWhole)
{
    // A file with no table but a view in the way of one of the tables to create.
    ExecOnFile(Path(), "CREATE VIEW t_dev AS SELECT 1 AS x;");
    const QString text = OpenFails(Path());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка создания структуры базы данных.\nОшибка:\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("t_dev"))) << text.toStdString();
    SQLite3::CSQLiteDB raw;
    ASSERT_TRUE(raw.Open(Path().toUtf8()));
    // The view is not of type 'table', so zero means no table from the failed creation remained.
    EXPECT_EQ(ScalarInt(raw, "SELECT count(*) FROM sqlite_master WHERE type='table';"), 0)
        << "the tables created before the failure were rolled back";
}
