// Any bytes as a template: opening either fails with a text or gives a workbook that can
// be renamed, filled and saved, and what is saved opens again.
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
    for (int k = 0; k < 4; ++k) {
        sheet.SetStyle({at.row + k, at.col}, sheet.GetStyle(at));
        sheet.SetText({at.row + k, at.col}, QStringLiteral("01.03.25 10:00"));
        sheet.SetNumber({at.row + k, at.col + 1}, k * 0.5);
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
