#pragma once

#include "export/exportparam.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;
class QToolButton;

// "Экспорт считанных данных": the report of the model to fill and the file to write. The
// rules behind the controls (report list, extensions, settings, folders) are the export
// model's; this window shows them.
class CDlgExportParam : public QDialog
{
    Q_OBJECT
public:
    CDlgExportParam(QSettings& settings, int type_dev, bool archivePresent, const QString& templateDir,
                    const QString& proposedFileName, QWidget* parent = nullptr);

    // After "Запись": the template, the output file and whether to open it afterwards.
    const std::optional<SExportRequest>& GetRequest() const { return m_request; }

    // What the folder button does once a folder is chosen.
    void ChooseTemplateDir(const QString& dir);

    QComboBox* ReportList() const { return m_reports; }
    QLineEdit* FileNameEdit() const { return m_fileName; }
    QCheckBox* OpenAfterSaveBox() const { return m_openAfter; }
    QCheckBox* ArchiveBox() const { return m_archive; }
    QCheckBox* CurrentBox() const { return m_current; }
    QPushButton* WriteButton() const { return m_write; }

    void accept() override;

private:
    void FillReports();
    void UpdateWriteButton();
    void OnBrowseFolder();
    void OnBrowseFile();

    CExportParamModel m_model;
    std::optional<SExportRequest> m_request;
    QCheckBox* m_current = nullptr;
    QCheckBox* m_archive = nullptr;
    QComboBox* m_reports = nullptr;
    QToolButton* m_folderButton = nullptr;
    QLineEdit* m_fileName = nullptr;
    QToolButton* m_fileButton = nullptr;
    QCheckBox* m_openAfter = nullptr;
    QPushButton* m_write = nullptr;
};
