/*
 * Runs the built command-line program's update-feed command as a child process, and only when
 * DKS_CLI_PATH is defined. The fixture empties the shared settings before each test so that no
 * UpdateKey leaks from one test to the next. Run() returns the child's exit code, or -1 when it
 * times out or crashes. The tests check that a written file reads back with the key from settings,
 * that bad arguments fail with a reason and leave no file, and that the help text describes --out.
 */
#include "update/updatefeedfile.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef DKS_CLI_PATH

namespace {

// Runs "dks-rzk-cli update-feed ..."; the child shares this test program's own settings folder.
class UpdateFeedCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Syncs after clearing so the child process sees the emptied settings and not stale values
        // on disk.
        m_settings.clear();
        m_settings.sync();
    }

    int Run(const QStringList& args, QString* err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(DKS_CLI_PATH), QStringList{QStringLiteral("update-feed")} + args);
        // -1 can never be mistaken for the 0 or 1 the tests expect.
        if (!p.waitForFinished(60000))
            return -1;
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString OutPath() const { return m_dir.filePath(QStringLiteral("dks-rzk.upd")); }

    QTemporaryDir m_dir;
    QSettings m_settings{QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK")};
};

TEST_F(UpdateFeedCommand, WrittenFileReadsBackWithTheProgramsKey)
{
    const QString url = QStringLiteral("https://updates.example.org/dks-rzk/appcast.xml");
    // Covers both an empty stored key and a set one. UpdateCipherKey() must yield the same key the
    // child used in each case.
    for (const QString& key : {QString(), QStringLiteral("site-key")}) {
        SCOPED_TRACE(key.toStdString());
        m_settings.setValue(QStringLiteral("Options/UpdateKey"), key);
        // The child reads settings from storage, so the value must be written out before the child
        // starts.
        m_settings.sync();
        ASSERT_EQ(Run({url, QStringLiteral("--out"), OutPath()}), 0);
        QFile file(OutPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), url.toUtf8()) << "the address is stored enciphered";
        // Deciphers with the key derived from these same settings. A key mismatch would give bytes
        // other than the address.
        EXPECT_EQ(ReadUpdateFeed(OutPath(), UpdateCipherKey(m_settings)), url.toUtf8());
    }
}

TEST_F(UpdateFeedCommand, BadInputFailsWithAReasonAndWritesNothing)
{
    const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/dks-rzk.upd"));
    const struct
    {
        const char* name;
        QStringList args;
        const char* reason;
    } cases[] = {
        {"no address", {QStringLiteral("--out"), OutPath()}, "expected one feed address"},
        {"plain http", {QStringLiteral("http://x.org/f"), QStringLiteral("--out"), OutPath()}, "not an https address"},
        {"not a web address", {QStringLiteral("ftp://x.org/f"), QStringLiteral("--out"), OutPath()}, "not an https address"},
        {"no host", {QStringLiteral("https://"), QStringLiteral("--out"), OutPath()}, "not an https address"},
        {"two addresses", {QStringLiteral("https://x.org/f"), QStringLiteral("https://y.org/f"), QStringLiteral("--out"), OutPath()}, "expected one feed address"},
        {"no output", {QStringLiteral("https://x.org/f")}, "--out FILE is required"},
        {"folder missing", {QStringLiteral("https://x.org/f"), QStringLiteral("--out"), missingFolder}, "cannot write"},
    };
    // Every case must exit with 1, name its reason on stderr, and create neither the normal output
    // file nor the path under the missing folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        EXPECT_EQ(Run(c.args, &err), 1);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.reason))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(OutPath()));
        EXPECT_FALSE(QFile::exists(missingFolder));
    }
}

// The command's help says what --out is for and asks for no database.
TEST_F(UpdateFeedCommand, HelpNamesTheOutputFileAndNoDatabase)
{
    QProcess p;
    // Reads stdout here, while Run() reads only stderr.
    p.start(QStringLiteral(DKS_CLI_PATH), {QStringLiteral("update-feed"), QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: dks-rzk-cli update-feed URL --out FILE"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("--db"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("beside the program"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--out FILE is the update settings file to write"))) << help.toStdString();
}

}  // namespace

#endif
