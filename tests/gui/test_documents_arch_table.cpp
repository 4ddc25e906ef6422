// The archive table: columns by model, rows newest first, off-hour rows, copying.
#include "documents_arch_fixture.h"

#include "documents/archtablemodel.h"
#include "documents/archtableview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {

using namespace archtest;

// Text of a column header in the given role, such as the unit-bearing caption or its tooltip.
QString Header(const QAbstractItemModel& m, int column, int role = Qt::DisplayRole)
{
    return m.headerData(column, Qt::Horizontal, role).toString();
}

// The vertical header holds each row's date and time, so no model column is taken by the date.
QString RowDate(const QAbstractItemModel& m, int row)
{
    return m.headerData(row, Qt::Vertical).toString();
}

// The counts exclude the date. Types 1 and 6 run from Tзд to Crc, and the others run from Режим A
// to Tcpu, with 16 columns for type 3 and 10 for type 7. A page with nothing read has no rows.
TEST(ArchTable, ColumnsOfEveryModel)
{
    const struct
    {
        int type;
        int columns;  // after the date column
        const char16_t* first;
        const char16_t* firstTip;
        const char16_t* last;
    } cases[] = {
        {1, 20, u"Tзд, °С", u"Средняя задающая температура", u"Crc"},
        {6, 20, u"Tзд, °С", u"Средняя задающая температура", u"Crc"},
        {2, 20, u"Режим A", u"Режим работы контура A", u"Tcpu, °С"},
        {3, 16, u"Режим A", u"Режим работы контура A", u"Tcpu, °С"},
        {4, 20, u"Режим A", u"Режим работы контура A", u"Tcpu, °С"},
        {5, 20, u"Режим A", u"Режим работы контура A", u"Tcpu, °С"},
        {7, 10, u"Режим A", u"Режим работы контура A", u"Tcpu, °С"},
    };
    for (const auto& c : cases) {
        SArchPage p(c.type);
        const CArchTableModel& m = *p.page->TableModel();
        ASSERT_EQ(m.columnCount(), c.columns) << c.type;
        EXPECT_EQ(Header(m, 0), QString::fromUtf16(c.first)) << c.type;
        EXPECT_EQ(Header(m, 0, Qt::ToolTipRole), QString::fromUtf16(c.firstTip)) << c.type;
        EXPECT_EQ(Header(m, c.columns - 1), QString::fromUtf16(c.last)) << c.type;
        EXPECT_EQ(m.rowCount(), 0) << c.type;
    }
    // A time column carries its unit, the pressure its own.
    SArchPage p2(2);
    // On a type-2 page, column 1 is a pressure in МПа and column 15 is a time in seconds.
    EXPECT_EQ(Header(*p2.page->TableModel(), 1), QStringLiteral("P1, МПа"));
    EXPECT_EQ(Header(*p2.page->TableModel(), 15), QStringLiteral("Н1, с"));
}

// The same three records, read in ascending and in descending order, must give the same table with
// the newest row first. Raw 2300 is shown as "23.00", 0xFF6A, which is -150, as "-1.50", -16384 as
// the text "обрыв", and the event byte 0x0A in hex.
TEST(ArchTable, RowsNewestFirstWithTheirTexts)
{
    // Kind 3: Tзд at bytes 4..5, T1 at 6..7, events at byte 14.
    const std::vector<SRec> ascending = {
        {At(2025, 3, 12, 22, 0), {{4, 2100}, {6, 2345}}, {{14, 0x0A}}},
        {At(2025, 3, 12, 23, 0), {{4, 2200}, {6, 0xFF6A}}, {}},
        {At(2025, 3, 13, 0, 0), {{4, 2300}, {6, -16384}}, {}},
    };
    std::vector<SRec> newestFirst(ascending.rbegin(), ascending.rend());
    for (const auto& records : {ascending, newestFirst}) {
        SArchPage p(1);
        p.Read(Block(3, records));
        const CArchTableModel& m = *p.page->TableModel();
        ASSERT_EQ(m.rowCount(), 3);
        EXPECT_EQ(RowDate(m, 0), QStringLiteral("13-03-25 00:00"));
        EXPECT_EQ(RowDate(m, 2), QStringLiteral("12-03-25 22:00"));
        EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("23.00"));
        EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("обрыв"));
        EXPECT_EQ(m.index(1, 1).data().toString(), QStringLiteral("-1.50"));
        EXPECT_EQ(m.index(2, 5).data().toString(), QStringLiteral("0x0A"));
    }
}

TEST(ArchTable, RecordsNotValidOrOfNoCalendarHourAreSkipped)
{
    SArchPage p(3);
    // Records are built by hand here, because Block could not produce a broken date or a short
    // record.
    CRZKDataItemArchBlock block;
    const auto add = [&block](std::vector<uint8_t> bytes, size_t count) {
        CRZKDataItem item;
        item.SetBlock(5, bytes.data(), count);
        block.Append(item);
    };
    add(RecordBytes({At(2025, 3, 13, 1, 0), {}, {{4, 0x50}}}), ARCH_REC_SIZE);
    std::vector<uint8_t> noDay = RecordBytes({At(2025, 3, 13, 2, 0), {}, {}});
    // Only the low five bits of byte 2 are cleared, which the test treats as day 0 of an otherwise
    // valid record.
    noDay[2] &= 0xE0;  // day 0 in the date word
    add(noDay, ARCH_REC_SIZE);
    // One byte short of ARCH_REC_SIZE, so this record is refused.
    add(RecordBytes({At(2025, 3, 13, 3, 0), {}, {}}), ARCH_REC_SIZE - 1);  // refused: not valid
    p.Read(block);
    // Of the three records, only 01:00 remains.
    ASSERT_EQ(p.page->TableModel()->rowCount(), 1);
    EXPECT_EQ(RowDate(*p.page->TableModel(), 0), QStringLiteral("13-03-25 01:00"));

    // A block of another record kind, and an empty block, leave the table empty.
    p.Read(Block(4, {{At(2025, 3, 13, 1, 0), {}, {{4, 0x50}}}}));
    EXPECT_EQ(p.page->TableModel()->rowCount(), 0);
    p.Read(Block(5, {{At(2025, 3, 13, 1, 0), {}, {{4, 0x50}}}}));
    ASSERT_EQ(p.page->TableModel()->rowCount(), 1);
    p.Read(CRZKDataItemArchBlock());
    EXPECT_EQ(p.page->TableModel()->rowCount(), 0);
}

// A record at 14:30 is not on a whole hour. Every cell of that row and its vertical header get the
// yellow background, while the 14:00 row has no background or foreground role set.
TEST(ArchTable, OffHourRowsYellowWithDarkText)
{
    SArchPage p(3);
    p.Read(Block(5, {{At(2025, 3, 13, 14, 0), {}, {}}, {At(2025, 3, 13, 14, 30), {}, {}}}));
    const CArchTableModel& m = *p.page->TableModel();
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(RowDate(m, 0), QStringLiteral("13-03-25 14:30"));
    const QColor yellow(255, 255, 224);
    for (int column = 0; column < m.columnCount(); ++column) {
        EXPECT_EQ(m.index(0, column).data(Qt::BackgroundRole).value<QColor>(), yellow) << column;
        EXPECT_FALSE(m.index(1, column).data(Qt::BackgroundRole).isValid()) << column;
        EXPECT_FALSE(m.index(1, column).data(Qt::ForegroundRole).isValid()) << column;
    }
    EXPECT_EQ(m.headerData(0, Qt::Vertical, Qt::BackgroundRole).value<QColor>(), yellow);
    // Whatever the look, the text on the fixed background stays dark.
    const QColor text = m.index(0, 0).data(Qt::ForegroundRole).value<QColor>();
    // The text colour is fixed dark, below 80 in lightness, so it stays readable on yellow
    // whatever the widget style, and the header uses the same colour.
    EXPECT_LT(text.lightness(), 80);
    EXPECT_EQ(m.headerData(0, Qt::Vertical, Qt::ForegroundRole).value<QColor>(), text);
}

// Two records of a model-1 device, the newest at 14:00.
void ReadTwoHours(SArchPage& p)
{
    // Raw 2100 is expected to show as "21.00", 100 as "1.00" and -50 as "-0.50".
    p.Read(Block(3, {{At(2025, 3, 13, 13, 0), {{4, 2100}, {6, 2200}, {8, 100}}, {}},
                     {At(2025, 3, 13, 14, 0), {{4, 2150}, {6, 2250}, {8, -50}}, {}}}));
}

void Select(CArchTableView& view, int row, int column)
{
    // The Select flag adds the cell to the selection without clearing earlier cells.
    view.selectionModel()->select(view.model()->index(row, column), QItemSelectionModel::Select);
}

// The copied text opens with "Дата/время " and the headers of only those columns that hold a
// selected cell, followed by one line per selected row, newest first, with \r\n line ends. An
// unselected cell inside these rows and columns is left empty, as in "cells apart". Hidden rows
// and columns are left out, and an empty selection gives an empty string.
TEST(ArchTable, CopyHeaderLineThenRows)
{
    const QString header = QStringLiteral("Дата/время \tTзд, °С\tT1, °С");
    const struct
    {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        int hiddenRow, hiddenColumn;
        QString text;
    } cases[] = {
        {"two cells of one row", {{0, 0}, {0, 1}}, -1, -1, header + QStringLiteral("\r\n13-03-25 14:00\t21.50\t22.50")},
        {"a block", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, -1, -1,
         header + QStringLiteral("\r\n13-03-25 14:00\t21.50\t22.50\r\n13-03-25 13:00\t21.00\t22.00")},
        {"cells apart", {{0, 0}, {1, 2}}, -1, -1,
         QStringLiteral("Дата/время \tTзд, °С\tT2, °С\r\n13-03-25 14:00\t21.50\t\r\n13-03-25 13:00\t\t1.00")},
        {"hidden column", {{0, 0}, {0, 1}, {0, 2}}, -1, 2, header + QStringLiteral("\r\n13-03-25 14:00\t21.50\t22.50")},
        {"hidden row", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 1, -1, header + QStringLiteral("\r\n13-03-25 14:00\t21.50\t22.50")},
        {"nothing selected", {}, -1, -1, QString()},
    };
    for (const auto& c : cases) {
        SArchPage p(1);
        ReadTwoHours(p);
        CArchTableView& view = *p.page->Table();
        for (auto [row, column] : c.cells)
            Select(view, row, column);
        if (c.hiddenRow >= 0)
            view.setRowHidden(c.hiddenRow, true);
        if (c.hiddenColumn >= 0)
            view.setColumnHidden(c.hiddenColumn, true);
        EXPECT_EQ(view.SelectionText(), c.text) << c.what;
    }
}

TEST(ArchTable, CopyActionFillsTheClipboard)
{
    SArchPage p(1);
    ReadTwoHours(p);
    CArchTableView& view = *p.page->Table();
    // The clipboard is set beforehand so the check proves that the action replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Select(view, 1, 2);
    view.CopyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Дата/время \tT2, °С\r\n13-03-25 13:00\t1.00"));
    EXPECT_EQ(view.CopyAction()->shortcut(), QKeySequence(QKeySequence::Copy));

    // The edit menu of the window sends the copy key to the focused table.
    Select(view, 0, 2);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // The event goes straight to the view, so no window focus is needed.
    QCoreApplication::sendEvent(&view, &key);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Дата/время \tT2, °С\r\n13-03-25 14:00\t-0.50\r\n13-03-25 13:00\t1.00"));
}

TEST(ArchTable, ACutCellShowsItsWholeTextAsTooltip)
{
    SArchPage p(1);
    ReadTwoHours(p);
    CArchTableView& view = *p.page->Table();
    // The page is shown and its events processed so the columns are laid out and visualRect is
    // valid.
    p.page->resize(900, 500);
    p.page->show();
    QCoreApplication::processEvents();
    const QModelIndex cell = view.model()->index(0, 0);
    const QString text = cell.data().toString();
    ASSERT_FALSE(text.isEmpty());
    const struct
    {
        int width;
        bool cut;
    } cases[] = {{400, false}, {QFontMetrics(view.font()).horizontalAdvance(text) / 2, true}};
    for (const auto& c : cases) {
        view.setColumnWidth(0, c.width);
        EXPECT_EQ(view.IsCellTextCut(cell), c.cut) << c.width;
        const QPoint at = view.visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        // The tooltip request goes to the viewport, where the view handles help events.
        QCoreApplication::sendEvent(view.viewport(), &help);
        // A hidden tooltip may linger a moment: only its text tells what this event showed.
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        if (c.cut)
            EXPECT_EQ(shown, text) << c.width;
        else
            EXPECT_NE(shown, text) << c.width;
    }
    // The tooltip is hidden so it does not leak into later tests.
    QToolTip::hideText();
}

}  // namespace
