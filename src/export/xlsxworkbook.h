#pragma once

#include "export/xlsxformula.h"
#include "export/xlsxpackage.h"
#include "export/xlsxsheet.h"

#include <QString>

#include <pugixml.hpp>

#include <memory>

// An OOXML workbook (.xlsx, .xlsm, .xltx, .xltm) opened for filling its first worksheet
// and saving as an ordinary workbook (.xlsx).
class CXlsxWorkbook
{
public:
    // Opens a workbook file; false with an error text for a missing, damaged or legacy file.
    bool Open(const QString& path);
    bool OpenBuffer(const QByteArray& data);

    QString FirstSheetName() const { return m_firstSheetName; }
    QStringList SheetNames() const;
    // Gives the first worksheet a new name; every defined name and formula that
    // referred to it follows. False with an error text for a name Excel would refuse.
    bool RenameFirstSheet(const QString& name);
    // The cell a defined name points to, when it is exactly one cell of the first sheet.
    Xlsx::SCellPos FindNamedCell(const QString& name) const;

    CXlsxSheet& FirstSheet() { return *m_sheet; }

    // Serialises the workbook with the template and macro parts turned into an
    // ordinary workbook; empty with an error text on failure.
    QByteArray SaveToBuffer();
    // Writes the workbook through a temporary file in the target folder, so a failed
    // or interrupted save never leaves a partial file under the name.
    bool SaveAs(const QString& path);

    QString GetErrorText() const { return m_error; }

private:
    bool ConvertPartsToUtf8();
    bool Load();
    bool DropResultsOfOtherSheets();
    bool LoadRelationships(const QString& partName, pugi::xml_document& doc);
    QString ResolveTarget(const QString& sourcePart, const QString& target) const;
    void RenameInOtherParts(const QString& oldName, const QString& newName);
    void PrepareWorkbookForSave();
    void RemoveRelatedParts(const char* typeSuffix);
    void SetContentTypes();

    CXlsxPackage m_package;
    pugi::xml_document m_contentTypes;
    pugi::xml_document m_workbook;
    pugi::xml_document m_workbookRels;
    QString m_workbookPart;
    QString m_workbookRelsPart;
    QString m_firstSheetPart;
    QString m_firstSheetName;
    std::unique_ptr<CXlsxSheet> m_sheet;
    QString m_error;
};
