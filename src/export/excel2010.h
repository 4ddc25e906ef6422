#pragma once

#include "export/xlsxformula.h"

#include <QString>

#include <memory>

class CXlsxWorkbook;

// A named cell found in the template's first worksheet; invalid when the name is missing.
struct CExcelCell
{
    Xlsx::SCellPos pos;
    bool IsValid() const { return pos.IsValid(); }
};

// The spreadsheet the export fills: a template workbook opened by our own OOXML engine,
// with the operations and error codes the export relies on. No spreadsheet application
// is needed; "start" only prepares the engine.
class CExcel2010
{
public:
    enum EError : int
    {
        ERR_NONE = 0,
        ERR_START = 1,   // the engine could not be started
        ERR_OPEN = 2,    // the template could not be opened
        ERR_SAVE = 3,    // the workbook could not be saved
        ERR_NAME = 4,    // the worksheet could not be renamed
    };

    CExcel2010();
    ~CExcel2010();
    CExcel2010(const CExcel2010&) = delete;
    CExcel2010& operator=(const CExcel2010&) = delete;

    bool Start();
    // Opens a template (.xlsx, .xlsm, .xltx, .xltm) and takes its first worksheet.
    bool OpenTemplate(const QString& path);
    bool SetSheetName(const QString& name);
    QString GetSheetName() const;
    CExcelCell FindNamedCell(const QString& name) const;
    // Gives the `count` cells below the named cell the named cell's format (style, merge
    // with its row neighbours, conditional formats).
    void CopyFormatDown(const CExcelCell& cell, int count);
    // Writes into the cell `row` rows below the named cell.
    void WriteCell(const CExcelCell& cell, int row, double value);
    void WriteCell(const CExcelCell& cell, int row, const QString& text);
    void GoToStart();
    // Saves as an ordinary workbook (.xlsx) under the path.
    bool SaveAs(const QString& path);
    // Drops the workbook without saving.
    void Close();

    bool IsOpen() const { return m_workbook != nullptr; }
    int GetErrorCode() const { return m_errorCode; }
    QString GetErrorText() const { return m_errorText; }

private:
    void SetError(int code, const QString& text);
    Xlsx::SCellPos Below(const CExcelCell& cell, int row) const;

    std::unique_ptr<CXlsxWorkbook> m_workbook;
    bool m_started = false;
    int m_errorCode = ERR_NONE;
    QString m_errorText;
};
