/*
 * Prints an archive page's table and then its chart through one painter. Every row of the page's
 * table model is first read into strings, so that column widths can be measured over all rows
 * before anything is drawn. A table wider than the paper is scaled down as a whole, and its rows
 * are split into pages with an equal number of rows. Each table page begins with the device title,
 * the range line and the bold header row. The chart then fills one last page, and the count of
 * pages printed is returned.
 */
#include "documents/archprint.h"

#include "documents/archchart.h"
#include "documents/archrangebox.h"
#include "documents/archtablemodel.h"
#include "documents/formviewarch.h"
#include "operations/archrange.h"

#include <QPrinter>

#include <algorithm>
#include <vector>

namespace {

// The cells of one printed row: the date, then every column of the model.
QStringList RowCells(const CArchTableModel& model, int row)
{
    // The first printed cell is the model's vertical header for the row, so the printout carries
    // the same date labels as the table view.
    QStringList cells{model.headerData(row, Qt::Vertical).toString()};
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.data(model.index(row, column)).toString();
    return cells;
}

QStringList HeaderCells(const CArchTableModel& model)
{
    // The date header is taken as the model gives it. Only the column titles have their line
    // breaks turned into spaces, so each of them prints on one line.
    QStringList cells{CArchTableModel::DateHeader()};
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.headerData(column, Qt::Horizontal).toString().replace(u'\n', u' ');
    return cells;
}

QString RangeText(const CDKSRZKFormViewArchBase& page)
{
    const QString format = QStringLiteral("dd.MM.yyyy HH:00");
    // Both ends are truncated to their full hour to match the HH:00 format.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(TruncateToHour(page.RangeBox()->GetFirstHour()));
    const QDateTime last = QDateTime::fromSecsSinceEpoch(TruncateToHour(page.RangeBox()->GetLastHour()));
    return QStringLiteral("Часовые архивы с %1 по %2").arg(first.toString(format), last.toString(format));
}

}  // namespace

int PrintArchivePage(QPrinter& printer, const CDKSRZKFormViewArchBase& page, const QString& device)
{
    QCPPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // The page rectangle is in device pixels at the printer's resolution, and all of the table's
    // geometry below is in these units before scaling.
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    QFont font = painter.font();
    font.setPointSizeF(7);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    // The average character width serves as the cell padding on each side, and half of it is added
    // to each line as extra spacing.
    const int pad = metrics.averageCharWidth();
    const int lineHeight = metrics.height() + pad / 2;

    const CArchTableModel& model = *page.TableModel();
    const QStringList header = HeaderCells(model);
    std::vector<int> widths(static_cast<size_t>(header.size()), 0);
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(model.rowCount()));
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(RowCells(model, row));
    // Each column is as wide as its widest cell, header included, plus padding on both sides.
    // Cells beyond the header's count are not measured, so the index never passes the end of
    // widths.
    for (qsizetype c = 0; c < header.size(); ++c)
        widths[static_cast<size_t>(c)] = metrics.horizontalAdvance(header[c]) + 2 * pad;
    for (const QStringList& cells : rows)
        for (qsizetype c = 0; c < cells.size() && c < header.size(); ++c)
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], metrics.horizontalAdvance(cells[c]) + 2 * pad);
    int tableWidth = 0;
    for (const int w : widths)
        tableWidth += w;
    // A table wider than the paper is drawn smaller as a whole.
    const double scale = tableWidth > paper.width() ? paper.width() / double(tableWidth) : 1.0;
    // Rows are counted in unscaled units. For example, a table 2000 px wide on paper 1000 px wide
    // gives a scale of 0.5, and each page then holds twice as many rows.
    const int pageHeight = static_cast<int>(paper.height() / scale);
    const int titleLines = 2;
    // The two title lines, a blank line and the header row are subtracted. For example, a page
    // height of 1000 with a line height of 20 gives 50 - 4 = 46 data rows. At least one row is
    // kept so the page loop always advances.
    const int rowsPerPage = std::max(1, pageHeight / lineHeight - titleLines - 2);

    const QString& title = device;
    const QString range = RangeText(page);
    int pages = 0;
    // Draws one row of boxed, right-aligned cells from the left edge using the measured widths.
    // The bold flag is applied on every call because the painter's font carries over from the
    // previous row.
    const auto drawRow = [&](const QStringList& cells, int y, bool bold) {
        QFont rowFont = font;
        rowFont.setBold(bold);
        painter.setFont(rowFont);
        int x = 0;
        for (qsizetype c = 0; c < cells.size() && c < header.size(); ++c) {
            const int w = widths[static_cast<size_t>(c)];
            painter.drawRect(QRect(x, y, w, lineHeight));
            painter.drawText(QRect(x + pad, y, w - 2 * pad, lineHeight), Qt::AlignVCenter | Qt::AlignRight, cells[c]);
            x += w;
        }
    };
    size_t next = 0;
    // A do-while loop, so a table with no rows still prints one page with its titles and header
    // row.
    do {
        if (pages > 0)
            printer.newPage();
        ++pages;
        // The scale is applied inside save and restore, so the chart page that follows is drawn
        // unscaled.
        painter.save();
        painter.scale(scale, scale);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, tableWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(QRect(0, lineHeight, tableWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, range);
        // One blank line separates the range line from the header row.
        int y = (titleLines + 1) * lineHeight;
        drawRow(header, y, true);
        y += lineHeight;
        for (int n = 0; n < rowsPerPage && next < rows.size(); ++n, ++next, y += lineHeight)
            drawRow(rows[next], y, false);
        painter.restore();
    } while (next < rows.size());

    // The chart on a page of its own, over the whole printable area.
    printer.newPage();
    ++pages;
    // On the chart page the title and the range share a single line, drawn unscaled across the
    // paper width.
    painter.drawText(QRect(0, 0, paper.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title + QStringLiteral("  ") + range);
    CArchChart& chart = *page.Chart();
    painter.save();
    // Two lines are left above the chart: one for the title line and one as a gap.
    painter.translate(0, 2 * lineHeight);
    // The chart is laid out as if on a 96 dpi screen and then magnified to the printer's
    // resolution, so its fonts and line widths keep their on-screen proportions. For example, at
    // 600 dpi it gets a logical size 6.25 times smaller and is magnified 6.25 times.
    const double chartScale = printer.resolution() / 96.0;
    painter.scale(chartScale, chartScale);
    chart.toPainter(&painter, static_cast<int>(paper.width() / chartScale),
                    static_cast<int>((paper.height() - 2 * lineHeight) / chartScale));
    painter.restore();
    painter.end();
    // The returned count includes the chart page.
    return pages;
}
