/*
 * Measures the printable text width of a paged device and makes a shrunk copy of a report whose
 * widest line would not fit it.
 */
#include "dialogs/reportprint.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QTextCursor>
#include <QTextDocument>

double PrintedTextWidth(const QPagedPaintDevice& device)
{
    // 2 cm in inches times the dots per inch: at 300 dpi each margin is about 236 device units.
    const double margin = 2.0 / 2.54 * device.logicalDpiX();
    return device.width() - 2 * margin;
}

std::unique_ptr<QTextDocument> FitReportToPage(const QTextDocument& report, QPagedPaintDevice& device)
{
    std::unique_ptr<QTextDocument> copy(report.clone());
    copy->documentLayout()->setPaintDevice(&device);
    // A text width of -1 turns off wrapping, so idealWidth gives the widest line as it stands.
    copy->setTextWidth(-1);
    const double natural = copy->idealWidth();
    const double room = PrintedTextWidth(device) - 2 * copy->documentMargin();
    if (natural > room && natural > 0) {
        // A little below the exact ratio: glyph advances round differently at other sizes.
        const double factor = room / natural * 0.97;
        QFont font = copy->defaultFont();
        font.setPointSizeF(font.pointSizeF() * factor);
        copy->setDefaultFont(font);
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        QTextCharFormat smaller;
        smaller.setFontPointSize(font.pointSizeF());
        // Every fragment gets the scaled default size, since an explicit size in a character
        // format would override the document's default font.
        all.mergeCharFormat(smaller);
    }
    return copy;
}
