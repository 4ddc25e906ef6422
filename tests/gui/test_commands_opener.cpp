// The desktop's opener of written files: its exit status decides whether the user hears of a
// failure.
#include "commands/desktopopener.h"
#include "dialogs_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the opener once per case with a shell script or a missing program in its place. It waits
// until the opener's process has been removed from its owner, then checks how many times the
// failure callback was called.
TEST(DesktopOpener, AFailureIsToldOnlyWhenTheOpenerFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a sh script and makes it executable by its owner only, so the opener can start it
    // directly.
    auto script = [&](const char* name, const char* body) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\n") + body + "\n");
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // ok.sh exits 0 only if its argument names an existing file; the others exit nonzero or cannot
    // start at all.
    const struct
    {
        const char* what;
        QString program;
        bool fails;
    } cases[] = {
        {"opened", script("ok.sh", "test -f \"$1\""), false},
        {"no program for the file", script("none.sh", "exit 3"), true},
        {"the program failed", script("failed.sh", "exit 4"), true},
        {"no opener installed", dir.filePath(QStringLiteral("no-such-opener")), true},
    };
    const QString file = dir.filePath(QStringLiteral("отчёт.xlsx"));
    // An empty file is enough for ok.sh's test -f to pass.
    QFile(file).open(QIODevice::WriteOnly);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The opener parents its QProcess to owner, which is how the wait below finds it.
        QObject owner;
        int failures = 0;
        DesktopFileOpener(&owner, c.program)(file, [&] { ++failures; });
        // The opener's process is gone once its end is handled.
        ASSERT_TRUE(OpDlgTest::SpinUntil(
            [&] {
                // Runs the pending deleteLater calls, so a finished process actually leaves
                // owner's children.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return owner.findChildren<QProcess*>().isEmpty();
            },
            10000));
        EXPECT_EQ(failures, c.fails ? 1 : 0);
    }
}
