// Any bytes as a template: opening either fails with a text or gives a workbook that can
// be renamed, filled and saved, and what is saved opens again.
// Seeds: fuzz/seeds/xlsx (stored workbooks, written by fuzz/make_xlsx_seeds.py).
#include "export/xlsxworkbook.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CXlsxWorkbook wb;
    if (!wb.OpenBuffer(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        if (wb.GetErrorText().isEmpty())
            std::abort();
        return 0;
    }
    wb.RenameFirstSheet(QStringLiteral("Котельная 1"));
    const Xlsx::SCellPos pos = wb.FindNamedCell(QStringLiteral("_TIME_STAMP_"));
    CXlsxSheet& sheet = wb.FirstSheet();
    const Xlsx::SCellPos at = pos.IsValid() ? pos : Xlsx::SCellPos{3, 3};
    sheet.CopyFormatDown(at, 3);
    for (int k = 0; k < 4; ++k) {
        sheet.SetText({at.row + k, at.col}, QStringLiteral("01.03.25 10:00"));
        sheet.SetNumber({at.row + k, at.col + 1}, k * 0.5);
        sheet.SetNumber({at.row + k, at.col + 2}, k * 0.5); // over shared formulas of the seeds
    }
    sheet.GoToStart();
    const QByteArray saved = wb.SaveToBuffer();
    if (saved.isEmpty())
        std::abort();
    CXlsxWorkbook again;
    if (!again.OpenBuffer(saved))
        std::abort();
    return 0;
}
