/*
 * Runs the command-line program inside a per-runner temporary folder. Prepare sets the
 * environment, the program path and a leading --db argument. Each Run variant starts the process,
 * and Finish waits for it, kills it on timeout and collects its exit code and output.
 * MapSerialPort writes into the same config folder that XDG_CONFIG_HOME points the child at, so a
 * mapping only affects runs started after it.
 */
#include "clirunner.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

CCliRunner::CCliRunner()
{
    QDir().mkpath(ConfigDir());
}

void CCliRunner::MapSerialPort(int number, const QString& path)
{
    QSettings settings(ConfigDir() + QStringLiteral("/Xelbro-Tan/DKS_RZK.conf"), QSettings::IniFormat);
    // The key is SerialPorts/COM<number>, so number 7 gives SerialPorts/COM7. sync writes the file
    // before any later child process reads it.
    settings.setValue(QStringLiteral("SerialPorts/COM%1").arg(number), path);
    settings.sync();
}

void CCliRunner::Prepare(QProcess& p, const QStringList& args) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigDir());
    // A fixed C.UTF-8 locale keeps the program's output independent of the host's locale, and
    // Finish decodes that output as UTF-8.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(DKS_CLI_PATH));
    p.setArguments(QStringList{QStringLiteral("--db"), DbPath()} + args);
}

CCliRunner::SResult CCliRunner::Finish(QProcess& p, int timeoutMs)
{
    SResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "dks-rzk-cli did not end in time";
    }
    // A crash or a kill reports -1, the same value as an empty SResult.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

CCliRunner::SResult CCliRunner::Run(const QStringList& args, int timeoutMs) const
{
    QProcess p;
    Prepare(p, args);
    p.start();
    // If the process never starts, the result is empty (exit code -1, no output) and no test
    // failure is added here.
    if (!p.waitForStarted())
        return {};
    return Finish(p, timeoutMs);
}

CCliRunner::SResult CCliRunner::RunWith(const QStringList& args, const std::function<void(qint64)>& whileRunning,
                                        int timeoutMs) const
{
    QProcess p;
    Prepare(p, args);
    p.start();
    if (!p.waitForStarted())
        return {};
    whileRunning(p.processId());
    return Finish(p, timeoutMs);
}

CCliRunner::SResult CCliRunner::RunOnTerminal(const QStringList& args, const QByteArray& typed, int timeoutMs) const
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    // The terminal keeps the typed line until the program reads it.
    EXPECT_EQ(::write(master, typed.constData(), static_cast<size_t>(typed.size())), typed.size());
    QProcess p;
    Prepare(p, args);
    // The child reads stdin from the terminal's slave side by its device name, so it sees a
    // terminal. Both ends are closed only after the process has ended.
    p.setStandardInputFile(QString::fromLocal8Bit(name));
    p.start();
    SResult r;
    if (p.waitForStarted())
        r = Finish(p, timeoutMs);
    ::close(slave);
    ::close(master);
    return r;
}

QString CCliRunner::Ok(const QStringList& args) const
{
    const SResult r = Run(args);
    // On failure the message carries the arguments and the program's stderr. The trimmed stdout is
    // returned either way.
    EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString() << "\n" << r.err.toStdString();
    return r.out.trimmed();
}
