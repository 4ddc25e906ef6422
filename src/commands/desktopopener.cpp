/*
 * Builds the FileOpener the device commands use to show a written file. On Linux and FreeBSD, or
 * whenever `program` is given, it runs that program with the path as its only argument, and the
 * program's start and exit status decide whether `failed` is called. On other platforms it asks
 * QDesktopServices and calls `failed` at once when that refuses. Each started process is a child
 * of `owner` and deletes itself once it ends or fails to start.
 */
#include "commands/desktopopener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <memory>

namespace {

QString DefaultOpenerProgram()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return QStringLiteral("xdg-open");
#else
    return QString();
#endif
}

} // namespace

FileOpener DesktopFileOpener(QObject* owner, const QString& program)
{
    const QString opener = program.isEmpty() ? DefaultOpenerProgram() : program;
    if (opener.isEmpty()) {
        // There is no command-line opener here, so openUrl answers at once and `failed` runs
        // before the call returns.
        return [](const QString& path, const std::function<void()>& failed) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                failed();
        };
    }
    return [owner, opener](const QString& path, std::function<void()> failed) {
        auto* process = new QProcess(owner);
        process->setProgram(opener);
        process->setArguments({path});
        // Sending the opener's output to the null device keeps its messages out of this program's
        // console.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // One answer per opening: a start failure also ends as "finished" on some systems.
        auto told = std::make_shared<bool>(false);
        auto tell = [told, failed] {
            if (!*told) {
                *told = true;
                failed();
            }
        };
        QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                tell();
                // Only a failed start deletes the process here; after any other error, the
                // `finished` handler deletes it.
                process->deleteLater();
            }
        });
        QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0)
                tell();
            process->deleteLater();
        });
        process->start();
    };
}
