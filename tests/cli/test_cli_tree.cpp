/*
 * Drives the command-line tool through CCliRunner to build, print, edit and delete a tree of
 * objects, networks and devices in a database of its own. Ok() yields a command's output, which
 * for an add is the new id that later commands take as an argument. One test checks the printed
 * tree and its edits, and one feeds refused inputs and compares the tree before and after. A third
 * holds the SQLite write lock from a second connection while edits run, and the last walks every
 * command listed by --help.
 */
#include "clirunner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

TEST(CliTree, ObjectsNetworksAndDevices)
{
    CCliRunner cli;
    ASSERT_TRUE(cli.IsValid());
    // Without "db init" there is no database; the tool exits 1 and must not create the file as a
    // side effect.
    auto r = cli.Run({"tree"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("database file not found")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(cli.DbPath()));

    cli.Ok({"db", "init"});
    const QString obj = cli.Ok({"object", "add", "Котельная", "--comment", "подвал"});
    // No --mode is given, yet the tree shows RTU for this network, so RTU is what a TCP network
    // gets by default.
    const QString net = cli.Ok({"network", "add", obj, "--name", "Сеть TCP", "--kind", "tcp", "--ip", "127.0.0.1",
                                "--tcp-port", "10555", "--repeats", "2"});
    const QString com = cli.Ok({"network", "add", obj, "--name", "Сеть COM", "--kind", "com", "--port", "3", "--baud",
                                "9600", "--parity", "even", "--stop-bits", "2", "--mode", "ascii"});
    const QString d1 = cli.Ok({"device", "add", net, "--serial", "ABC123", "--model", "RZK-04M-03"});
    // The model may be given by number: 5 prints as RZK-17M-32. The address is printed with three
    // digits, 247 as "247"; d1, given none, shows "001".
    const QString d2 = cli.Ok({"device", "add", net, "--serial", "ABC124", "--model", "5", "--address", "247"});
    // Each level indents by two spaces and starts with its id in brackets. Networks follow in
    // order of creation, each with its devices below it, so the COM network added after the TCP
    // one comes last.
    EXPECT_EQ(cli.Ok({"tree"}),
              QStringLiteral("[%1] Котельная\n"
                             "  [%2] Сеть TCP (TCP/IP 127.0.0.1:10555, RTU, повторов 2)\n"
                             "    [%3] RZK-04M-03 001 № ABC123\n"
                             "    [%4] RZK-17M-32 247 № ABC124\n"
                             "  [%5] Сеть COM (COM3, 9600 бит/с, ASCII, повторов 0)")
                  .arg(obj, net, d1, d2, com));

    cli.Ok({"object", "set", obj, "--name", "Школа"});
    // Switching the COM network to TCP with only --ip gives port 10001 and keeps its ASCII mode
    // and 0 repeats.
    cli.Ok({"network", "set", com, "--kind", "tcp", "--ip", "localhost"});
    cli.Ok({"device", "set", d2, "--address", "9"});
    const QString changed = cli.Ok({"tree"});
    EXPECT_TRUE(changed.startsWith(QStringLiteral("[%1] Школа").arg(obj)));
    EXPECT_TRUE(changed.contains("Сеть COM (TCP/IP localhost:10001, ASCII, повторов 0)")) << changed.toStdString();
    EXPECT_TRUE(changed.contains("RZK-17M-32 009 № ABC124"));

    // A set with no options is no error: exit 0 with "nothing changed" on stderr.
    r = cli.Run({"network", "set", com});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("nothing changed"));

    cli.Ok({"device", "rm", d2});
    cli.Ok({"network", "rm", com});
    EXPECT_EQ(cli.Run({"object", "rm", obj}).exitCode, 1);  // it has a network: asks first
    // The tree is empty afterwards, so --yes removed the object together with the TCP network and
    // device still under it.
    cli.Ok({"object", "rm", obj, "--yes"});
    EXPECT_TRUE(cli.Ok({"tree"}).isEmpty());
}

TEST(CliTree, BadInputIsRefusedAndNothingIsWritten)
{
    CCliRunner cli;
    cli.Ok({"db", "init"});
    const QString obj = cli.Ok({"object", "add", "Котельная"});
    const QString net = cli.Ok({"network", "add", obj, "--kind", "tcp", "--ip", "127.0.0.1"});
    const QString dev = cli.Ok({"device", "add", net, "--serial", "ABC123", "--model", "1"});
    // Snapshot compared at the end: no refused command may have changed the tree.
    const QString before = cli.Ok({"tree"});
    // Names are trimmed and compared without regard to case ("  котельная " clashes with
    // "Котельная"). Serials take 6 to 10 characters, addresses go up to 247, and --model 8 is out
    // of range.
    const struct
    {
        QStringList args;
        // A fragment that stderr must contain, naming the reason or the offending option.
        const char* says;
    } cases[] = {
        {{"frobnicate"}, "unknown command"},
        {{"object", "add", "  котельная "}, "exists already"},
        {{"object", "add", "  "}, "empty"},
        {{"object", "set", "99", "--name", "x"}, "no object with id 99"},
        {{"object", "rm", "x"}, "not a valid object id"},
        {{"network", "add", obj, "--ip", "1.2.3.4"}, "--kind"},
        {{"network", "add", obj, "--kind", "tcp"}, "--ip"},
        {{"network", "add", obj, "--kind", "tcp", "--ip", "127.0.0.1", "--tcp-port", "0"}, "--tcp-port"},
        {{"network", "add", obj, "--kind", "com", "--baud", "4800"}, "--baud"},
        {{"network", "add", obj, "--kind", "com", "--port", "0"}, "--port"},
        {{"network", "add", obj, "--kind", "com", "--answer-ms", "60001"}, "--answer-ms"},
        {{"network", "add", obj, "--kind", "modem", "--port", "1"}, "--phone"},
        {{"network", "add", obj, "--kind", "modem", "--phone", "1", "--ring-ms", "300001"}, "--ring-ms"},
        {{"network", "add", obj, "--kind", "modem", "--phone", "123456789012345678901"}, "--phone"},
        {{"network", "add", obj, "--kind", "com", "--repeats", "51"}, "--repeats"},
        {{"network", "add", obj, "--kind", "com", "--stop-bits", "1.5"}, "--stop-bits"},
        {{"network", "add", "77", "--kind", "com"}, "no object id 77"},
        {{"device", "add", net, "--serial", "ABC123", "--model", "1"}, "clash"},
        {{"device", "add", net, "--serial", "NEW123", "--model", "2", "--address", "1"}, "clash"},
        {{"device", "add", net, "--serial", "SHORT", "--model", "1"}, "6 to 10"},
        {{"device", "add", net, "--serial", "01234567890", "--model", "1"}, "6 to 10"},
        {{"device", "set", dev, "--serial", QString(5000, u'7')}, "6 to 10"},
        {{"device", "add", net, "--serial", "123\t456", "--model", "1"}, "control characters"},
        {{"object", "add", "Котельная\nВторая"}, "control character"},
        {{"object", "set", obj, "--name", "Кот\rельная"}, "control character"},
        {{"network", "add", obj, "--kind", "com", "--name", "Сеть\t1"}, "control character"},
        {{"network", "set", net, "--name", "Сеть\n1"}, "control character"},
        {{"device", "add", net, "--serial", "NEW123", "--model", "8"}, "--model"},
        {{"device", "add", net, "--serial", "NEW123", "--model", "1", "--address", "248"}, "--address"},
        {{"device", "add", net, "--serial", "NEW123", "--model", "1", "--bogus"}, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        const auto r = cli.Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_EQ(cli.Ok({"tree"}), before);
}

// Another program holding the database's write lock (the window program in the middle of
// storing) makes every tree edit fail with a clear text, prints no id, and leaves nothing
// behind once the lock is gone.
TEST(CliTree, EditsOfALockedDatabaseFailAndWriteNothing)
{
    CCliRunner cli;
    cli.Ok({"db", "init"});
    const QString obj = cli.Ok({"object", "add", "Котельная"});
    const QString net = cli.Ok({"network", "add", obj, "--kind", "tcp", "--ip", "127.0.0.1"});
    const QString dev = cli.Ok({"device", "add", net, "--serial", "ABC123", "--model", "1"});
    // Snapshot of the tree before the lock, compared once the lock is gone.
    const QString before = cli.Ok({"tree"});

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(cli.DbPath().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the database's write lock at once and holds it until ROLLBACK, so each
    // write the tool tries meets a locked database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // An add and a set at each of the three levels of the tree.
    const QStringList cases[] = {
        {"object", "add", "Школа"},
        {"object", "set", obj, "--name", "Школа"},
        {"network", "add", obj, "--kind", "com"},
        {"network", "set", net, "--tcp-port", "10002"},
        {"device", "add", net, "--serial", "XYZ789", "--model", "2"},
        {"device", "set", dev, "--address", "5"},
    };
    for (const QStringList& args : cases) {
        const auto r = cli.Run(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("nothing written"), Qt::CaseInsensitive))
            << args.join(' ').toStdString() << ": " << r.err.toStdString();
        // stdout stays empty, so an add prints no id for a row that was never stored.
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString() << ": " << r.out.toStdString();
    }
    // A delete tells why it failed.
    const auto rm = cli.Run({"device", "rm", dev});
    EXPECT_EQ(rm.exitCode, 1);
    EXPECT_TRUE(rm.err.contains(QStringLiteral("could not be deleted: database is locked"))) << rm.err.toStdString();
    // Rolling back releases the lock; the tree must then equal the snapshot exactly.
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(cli.Ok({"tree"}), before);
}

TEST(CliTree, HelpOnEveryCommand)
{
    CCliRunner cli;
    const auto top = cli.Run({"--help"});
    ASSERT_EQ(top.exitCode, 0);
    // The command names are the lines between "Commands:" and the next empty line, each name in
    // the first 21 columns and a description after. For example, "network add" followed by padding
    // and text gives "network add".
    QStringList commands;
    bool inList = false;
    for (const QString& line : top.out.split('\n')) {
        if (line == QLatin1String("Commands:")) {
            inList = true;
            continue;
        }
        if (inList && line.isEmpty())
            break;
        if (inList)
            commands << line.left(21).trimmed();
    }
    // The lower bound guards against a parse that finds too few lines.
    EXPECT_GE(commands.size(), 11) << top.out.toStdString();
    for (const QString& c : commands) {
        // "network add" becomes the two arguments "network" and "add" before --help.
        const auto r = cli.Run(c.split(' ') + QStringList{"--help"});
        EXPECT_EQ(r.exitCode, 0) << c.toStdString();
        // Writing the update settings file needs no database.
        const QString db = c == QLatin1String("update-feed") ? QString() : QStringLiteral("--db FILE ");
        // For example "Usage: dks-rzk-cli --db FILE network add"; only update-feed has no --db
        // part.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: dks-rzk-cli ") + db + c)) << c.toStdString();
    }

    // Called without a command the overview is a usage error: stderr and exit 1; a group word
    // alone lists its commands on stderr too.
    for (const QStringList& args : {QStringList{}, QStringList{"network"}}) {
        // No command and a bare group word both count as usage errors: exit 1, nothing on stdout,
        // and the listing on stderr.
        const auto r = cli.Run(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

}  // namespace
