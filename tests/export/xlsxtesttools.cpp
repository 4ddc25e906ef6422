/*
 * Runs the Python fixture scripts that write templates and read saved workbooks, and turns their
 * output into paths and JSON for the tests. Every helper goes through RunFixtureScript, which
 * starts Python() on a script from the fixtures folder. A failure comes back as text starting with
 * "ERROR:" rather than an exception, and callers report it as a failed expectation. TemplatesDir
 * writes the templates once per process into a temporary folder that lives until the program
 * exits.
 */
#include "xlsxtesttools.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace XlsxTest {

namespace {

// Debian's interpreter carries python3-openpyxl; a python3 earlier on PATH may not.
QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

QByteArray RunFixtureScript(const QString& script, const QStringList& args)
{
    QProcess proc;
    // DKS_EXPORT_FIXTURES is a string literal joined to "/" at compile time.
    proc.start(Python(), QStringList{QStringLiteral(DKS_EXPORT_FIXTURES "/") + script} + args);
    if (!proc.waitForStarted(30000))
        return "ERROR: cannot start python3";
    // On failure, standard output is dropped and only standard error follows the prefix.
    if (!proc.waitForFinished(300000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        return "ERROR: " + proc.readAllStandardError();
    return proc.readAllStandardOutput();
}

QString TemplatesDir()
{
    static QTemporaryDir dir;
    // made is set even when the script failed, so it is not rerun; later tests then fail on the
    // missing template files.
    static bool made = false;
    if (!made) {
        const QByteArray out = RunFixtureScript(QStringLiteral("make_templates.py"), {dir.path()});
        EXPECT_FALSE(out.startsWith("ERROR:")) << out.constData() << "\n(python3-openpyxl is installed by scripts/setup.sh)";
        made = true;
    }
    return dir.path();
}

QString Template(const QString& fileName)
{
    return QDir(TemplatesDir()).filePath(fileName);
}

QJsonObject ReadWorkbook(const QString& path, int lo, int hi)
{
    QStringList args{path};
    // hi is passed only together with a positive lo; lo 0 asks for all rows.
    if (lo > 0)
        args << QString::number(lo) << QString::number(hi);
    const QByteArray out = RunFixtureScript(QStringLiteral("read_xlsx.py"), args);
    EXPECT_FALSE(out.startsWith("ERROR:")) << out.constData();
    // When the script fails, "ERROR:..." is not JSON, so the object is empty and Cell returns
    // empty objects.
    return QJsonDocument::fromJson(out).object();
}

QJsonObject Cell(const QJsonObject& book, const QString& sheet, const QString& ref)
{
    return book.value(QStringLiteral("cells")).toObject().value(sheet).toObject().value(ref).toObject();
}

} // namespace XlsxTest
