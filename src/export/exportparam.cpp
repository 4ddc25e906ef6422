/*
 * Keeps the export dialog's state and the file-name rules behind it. Free functions read the
 * stored settings, build an output name and replace its extension, clamp a report index, and wrap
 * file removal and the open-failure text. CExportParamModel holds its model type's template list,
 * the selected report, the template folder and the output name. Selecting a report rewrites the
 * name's extension, changing the folder reloads the list and reclamps the selection, and Accept
 * writes settings back and resolves the template and output paths.
 */
#include "export/exportparam.h"

#include "export/fileio.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// Group names shared by Load and Accept, so both read and write the same sections.
const QString kParamExp = QStringLiteral("ParamExp");
const QString kOptions = QStringLiteral("Options");

} // namespace

SExportSettings SExportSettings::Load(QSettings& settings)
{
    SExportSettings s;
    settings.beginGroup(kParamExp);
    // Missing values read as 0: open-after-save off and report 0.
    s.openAfterSave = settings.value(QStringLiteral("OpenAfterSave"), 0).toInt() != 0;
    s.numLastReport = settings.value(QStringLiteral("NumLastReport"), 0).toInt();
    settings.endGroup();
    settings.beginGroup(kOptions);
    s.dirTmpl = settings.value(QStringLiteral("DirTmpl")).toString();
    s.dirOut = settings.value(QStringLiteral("DirOut")).toString();
    settings.endGroup();
    return s;
}

QString ProposeExportFileName(const QString& dirOut, const QString& deviceName, const QDate& date)
{
    QString name = deviceName;
    // Spaces become underscores before the date suffix is appended, so "Котельная 2" gives
    // "Котельная_2" followed by the date.
    name.replace(u' ', u'_');
    name += date.toString(QStringLiteral("_yyyy-MM-dd"));
    if (dirOut.isEmpty())
        return name;
    // A folder already ending in "/" or "\" is joined as is; any other folder gets a "/".
    return dirOut.endsWith(u'/') || dirOut.endsWith(u'\\') ? dirOut + name : dirOut + u'/' + name;
}

QString ApplyOutputExtension(const QString& fileName, const QString& ext)
{
    // Surrounding blanks and one leading dot are dropped, so " .xls" becomes "xls".
    QString e = ext.trimmed();
    if (e.startsWith(u'.'))
        e.remove(0, 1);
    if (e.isEmpty())
        e = QStringLiteral("xlsx");
    // Only a dot in the last path component starts an extension, and only a short run of letters
    // and digits after it is one: device names such as "ул. Мира 5" carry dots of their own, and
    // taking "._Мира_5_2025-03-01" for an extension would cut the name and the date away.
    const int sep = int(std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')));
    const int dot = int(fileName.lastIndexOf(u'.'));
    const QString suffix = fileName.mid(dot + 1);
    // For "report.xls": sep is -1, dot is 6 and the suffix "xls" qualifies, giving base "report".
    // With no dot at all, or a dot right after the last separator (a name like ".cfg"), dot > sep
    // + 1 fails and the whole name is kept.
    const bool isExtension = dot > sep + 1 && !suffix.isEmpty() && suffix.size() <= 5
                             && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); });
    const QString base = isExtension ? fileName.left(dot) : fileName;
    return base + u'.' + e;
}

int ClampReportIndex(int index, int count)
{
    // With no reports the result is -1; otherwise index 7 among 3 gives 2, and -1 gives 0.
    if (count <= 0)
        return -1;
    return std::clamp(index, 0, count - 1);
}

bool DeleteExistingOutput(const QString& path, QString* error)
{
    QString reason;
    if (ExportFile::RemoveRegularFile(path, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Не удалось удалить существующий файл \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

QString OpenFileErrorText(const QString& path)
{
    return QStringLiteral("Ошибка открытия файла :\n\"") + QDir::toNativeSeparators(path) + u'"';
}

CExportParamModel::CExportParamModel(QSettings& settings, int type_dev, const QString& templateDir, const QString& proposedFileName)
    : m_settings(settings)
    , m_typeDev(type_dev)
    , m_templateDir(templateDir)
    , m_initialTemplateDir(templateDir)
    , m_fileName(proposedFileName)
{
    const SExportSettings s = SExportSettings::Load(settings);
    m_openAfterSave = s.openAfterSave;
    // The list must be loaded before SelectReport, since Reports reads m_list; SelectReport then
    // gives the proposed name its extension.
    m_list = LoadTemplateList(m_templateDir);
    SelectReport(ClampReportIndex(s.numLastReport, int(Reports().size())));
}

void CExportParamModel::SelectReport(int index)
{
    const auto& reports = Reports();
    // Any out-of-range index becomes -1, and the name then gets "xlsx" because
    // ApplyOutputExtension receives an empty extension.
    m_selected = index >= 0 && index < int(reports.size()) ? index : -1;
    m_fileName = ApplyOutputExtension(m_fileName, m_selected >= 0 ? reports[size_t(m_selected)].ext_out : QString());
}

void CExportParamModel::SetTemplateDir(const QString& dir)
{
    m_templateDir = dir;
    m_list = LoadTemplateList(dir);
    // A previous -1 becomes 0 when the new folder's list has reports; a too-high index drops to
    // the last report.
    SelectReport(ClampReportIndex(m_selected, int(Reports().size())));
}

std::optional<SExportRequest> CExportParamModel::Accept()
{
    // With no report selected, no setting is written.
    if (m_selected < 0)
        return std::nullopt;
    m_settings.beginGroup(kParamExp);
    m_settings.setValue(QStringLiteral("OpenAfterSave"), m_openAfterSave ? 1 : 0);
    m_settings.setValue(QStringLiteral("NumLastReport"), m_selected);
    m_settings.endGroup();

    SExportRequest req;
    req.openAfterSave = m_openAfterSave;
    req.templatePath = QDir(m_templateDir).filePath(TemplateFileName(Reports()[size_t(m_selected)]));
    // DirTmpl is stored only when the folder differs from the one given at construction.
    if (m_templateDir != m_initialTemplateDir)
        m_settings.setValue(kOptions + QStringLiteral("/DirTmpl"), m_templateDir);

    // A bare name goes into the output folder when that exists; a name with its own
    // existing folder makes that folder the new output folder.
    const QString dirOut = m_settings.value(kOptions + QStringLiteral("/DirOut")).toString();
    const QFileInfo out(m_fileName);
    const bool hasFolder = m_fileName.contains(u'/') || m_fileName.contains(u'\\');
    req.outputPath = m_fileName;
    if (!hasFolder) {
        // A bare name stays as typed, relative to the working folder, when DirOut is empty or is
        // not an existing folder.
        if (!dirOut.isEmpty() && QFileInfo(dirOut).isDir())
            req.outputPath = QDir(dirOut).filePath(m_fileName);
    } else if (out.dir().exists() && QDir::cleanPath(out.absolutePath()) != QDir::cleanPath(dirOut)) {
        // Stored only when the name's existing folder differs from DirOut after both are cleaned,
        // so "out/" and "out" count as the same folder.
        m_settings.setValue(kOptions + QStringLiteral("/DirOut"), out.absolutePath());
    }
    return req;
}
