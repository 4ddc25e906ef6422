#pragma once

#include "export/reportlist.h"

#include <QDate>
#include <QString>

#include <optional>

class QSettings;

// Settings of the export: section "ParamExp" (kept by the export dialog) and the two
// folders of section "Options" (kept by the main window).
struct SExportSettings
{
    bool openAfterSave = false;
    int numLastReport = 0;
    QString dirTmpl;
    QString dirOut;

    static SExportSettings Load(QSettings& settings);
};

// Proposed output name: the output folder, the device name with every space replaced by
// "_", then "_YYYY-MM-DD" of the date; no extension yet.
QString ProposeExportFileName(const QString& dirOut, const QString& deviceName, const QDate& date);
// The file name with the extension ext (a leading "." allowed), replacing the extension
// it has; "xlsx" when ext is empty.
QString ApplyOutputExtension(const QString& fileName, const QString& ext);
// The report index to select among count reports: the last one when index is too high,
// -1 when there are none.
int ClampReportIndex(int index, int count);
// Removes a regular file of that name, as the export overwrites it. False with an error
// text when such a file exists and cannot be removed.
bool DeleteExistingOutput(const QString& path, QString* error);

// Message when the saved file cannot be opened with its associated program.
QString OpenFileErrorText(const QString& path);

// What the dialog hands on when the user confirms.
struct SExportRequest
{
    QString templatePath;
    QString outputPath;
    bool openAfterSave = false;
};

// The export dialog without its window: the report list of the model, the chosen report,
// the template folder and the output name, with the rules that bind them. The window
// shows these values and forwards the user's changes.
class CExportParamModel
{
public:
    // Reads the "ParamExp" values, loads "list.txt" of the template folder, selects the
    // last used report and gives the proposed name the report's extension.
    CExportParamModel(QSettings& settings, int type_dev, const QString& templateDir, const QString& proposedFileName);

    const CArrayEx<_EXPORT_TEMPLATE_EXCEL>& Reports() const { return m_list.ForType(m_typeDev); }
    int SelectedReport() const { return m_selected; }
    // Selects a report (-1 for none) and gives the file name its output extension.
    void SelectReport(int index);
    QString TemplateDir() const { return m_templateDir; }
    // Another template folder: its list is loaded and the selection kept in range.
    void SetTemplateDir(const QString& dir);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    bool OpenAfterSave() const { return m_openAfterSave; }
    void SetOpenAfterSave(bool on) { m_openAfterSave = on; }

    // "Запись": stores the settings and resolves the template and output paths;
    // nothing when no report is selected.
    std::optional<SExportRequest> Accept();

private:
    QSettings& m_settings;
    int m_typeDev = 0;
    CExportTemplateList m_list;
    int m_selected = -1;
    QString m_templateDir;
    QString m_initialTemplateDir;
    QString m_fileName;
    bool m_openAfterSave = false;
};
