/*
 * Keeps one template workbook and records the last failure as a code and text. Start must come
 * before OpenTemplate, and Close clears both the workbook and the started state. Calls made with
 * no workbook either fail with an error or do nothing. Only Start clears an earlier error.
 */
#include "export/excel2010.h"

#include "export/xlsxworkbook.h"

CExcel2010::CExcel2010() = default;
CExcel2010::~CExcel2010() = default;

void CExcel2010::SetError(int code, const QString& text)
{
    m_errorCode = code;
    m_errorText = text;
}

bool CExcel2010::Start()
{
    // Clears any earlier error; later successes leave the error fields as they are.
    SetError(ERR_NONE, QString());
    m_started = true;
    return true;
}

bool CExcel2010::OpenTemplate(const QString& path)
{
    if (!m_started) {
        SetError(ERR_START, QStringLiteral("Ошибка запуска MS Excel."));
        return false;
    }
    // Held locally, so a failed open keeps any workbook already open.
    auto workbook = std::make_unique<CXlsxWorkbook>();
    if (!workbook->Open(path)) {
        SetError(ERR_OPEN, workbook->GetErrorText());
        return false;
    }
    m_workbook = std::move(workbook);
    return true;
}

bool CExcel2010::SetSheetName(const QString& name)
{
    if (!m_workbook) {
        SetError(ERR_NAME, QStringLiteral("Книга не открыта."));
        return false;
    }
    if (!m_workbook->RenameFirstSheet(name)) {
        SetError(ERR_NAME, m_workbook->GetErrorText());
        return false;
    }
    return true;
}

QString CExcel2010::GetSheetName() const
{
    return m_workbook ? m_workbook->FirstSheetName() : QString();
}

CExcelCell CExcel2010::FindNamedCell(const QString& name) const
{
    if (!m_workbook)
        return {};
    return {m_workbook->FindNamedCell(name)};
}

Xlsx::SCellPos CExcel2010::Below(const CExcelCell& cell, int row) const
{
    // Example: a named cell at row 10 with row 3 gives row 13. Results outside 1..MAX_ROW give the
    // default position, which the writers skip.
    const Xlsx::SCellPos pos{cell.pos.row + row, cell.pos.col};
    return pos.row >= 1 && pos.row <= Xlsx::MAX_ROW ? pos : Xlsx::SCellPos{};
}

void CExcel2010::CopyFormatDown(const CExcelCell& cell, int count)
{
    if (m_workbook && cell.IsValid())
        m_workbook->FirstSheet().CopyFormatDown(cell.pos, count);
}

void CExcel2010::WriteCell(const CExcelCell& cell, int row, double value)
{
    // A write is dropped without an error when no workbook is open, the name was not found or the
    // row falls off the sheet.
    const Xlsx::SCellPos pos = m_workbook && cell.IsValid() ? Below(cell, row) : Xlsx::SCellPos{};
    if (pos.IsValid())
        m_workbook->FirstSheet().SetNumber(pos, value);
}

void CExcel2010::WriteCell(const CExcelCell& cell, int row, const QString& text)
{
    const Xlsx::SCellPos pos = m_workbook && cell.IsValid() ? Below(cell, row) : Xlsx::SCellPos{};
    if (pos.IsValid())
        m_workbook->FirstSheet().SetText(pos, text);
}

void CExcel2010::GoToStart()
{
    if (m_workbook)
        m_workbook->FirstSheet().GoToStart();
}

bool CExcel2010::SaveAs(const QString& path)
{
    if (!m_workbook) {
        SetError(ERR_SAVE, QStringLiteral("Книга не открыта."));
        return false;
    }
    if (!m_workbook->SaveAs(path)) {
        SetError(ERR_SAVE, m_workbook->GetErrorText());
        return false;
    }
    return true;
}

void CExcel2010::Close()
{
    // Resets the started state too, so Start is needed before the next OpenTemplate.
    m_workbook.reset();
    m_started = false;
}
