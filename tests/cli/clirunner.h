#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Runs dks-rzk-cli as a separate process on a database in a folder of the test's own, with a
// settings folder of its own too (XDG_CONFIG_HOME), so the user's settings are never read.
class CCliRunner
{
public:
    struct SResult
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    CCliRunner();
    bool IsValid() const { return m_dir.isValid(); }
    QString DbPath() const { return m_dir.filePath(QStringLiteral("test.sqlite")); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    QString ConfigDir() const { return m_dir.filePath(QStringLiteral("config")); }
    // Maps a COM port number to a device path through the settings file of this runner.
    void MapSerialPort(int number, const QString& path);

    // Runs with "--db <DbPath()>" in front and waits for the end.
    SResult Run(const QStringList& args, int timeoutMs = 120000) const;
    // Starts the same way; `whileRunning` is called once the process runs (it may signal it);
    // then waits for the end.
    SResult RunWith(const QStringList& args, const std::function<void(qint64 pid)>& whileRunning,
                    int timeoutMs = 120000) const;
    // Runs with a pseudo-terminal as stdin that already holds `typed` (what a user would type).
    SResult RunOnTerminal(const QStringList& args, const QByteArray& typed, int timeoutMs = 120000) const;
    // Runs and expects success; the trimmed stdout (an id for the add commands).
    QString Ok(const QStringList& args) const;

private:
    void Prepare(QProcess& p, const QStringList& args) const;
    static SResult Finish(QProcess& p, int timeoutMs);

    QTemporaryDir m_dir;
};
