#include "export/excel2010.h"
#include "xlsxtesttools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using XlsxTest::Cell;

namespace {

QString Str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

struct TemplateCase
{
    const char* file;
    const char* firstBinding;  // its column in the template (names run right to left)
    const char* bindingCol;
};

class FillTemplate : public ::testing::TestWithParam<TemplateCase>
{
};

} // namespace

// Every template kind is filled, renamed and saved as an ordinary workbook that an
// independent reader opens with sheets, names, formulas and styles intact.
TEST_P(FillTemplate, SavedWorkbookReadsBackWithEverythingIntact)
{
    const TemplateCase tc = GetParam();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("Котельная_1.xlsx"));
    CExcel2010 xl;
    ASSERT_TRUE(xl.Start());
    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QString::fromLatin1(tc.file)))) << xl.GetErrorText().toStdString();
    ASSERT_TRUE(xl.SetSheetName(QStringLiteral("Котельная 1")));
    const CExcelCell ts = xl.FindNamedCell(QStringLiteral("_TIME_STAMP_"));
    const CExcelCell bind = xl.FindNamedCell(QString::fromLatin1(tc.firstBinding));
    ASSERT_TRUE(ts.IsValid());
    ASSERT_TRUE(bind.IsValid());
    xl.CopyFormatDown(ts, 3);
    xl.CopyFormatDown(bind, 3);
    for (int k = 0; k < 4; ++k) {
        xl.WriteCell(ts, k, QStringLiteral("0%1.03.25 10:00").arg(k + 1));
        xl.WriteCell(bind, k, 20.5 + k);
    }
    xl.GoToStart();
    ASSERT_TRUE(xl.SaveAs(path)) << xl.GetErrorText().toStdString();
    xl.Close();

    const QJsonObject book = XlsxTest::ReadWorkbook(path, 1, 12);
    const QString sheet = QStringLiteral("Котельная 1");
    EXPECT_EQ(book.value("sheets").toArray(), (QJsonArray{sheet, QStringLiteral("Итоги")}));
    const QJsonObject names = book.value("names").toObject();
    EXPECT_EQ(Str(names, "_TIME_STAMP_"), QStringLiteral("'Котельная 1'!$A$5"));
    EXPECT_EQ(Str(names, tc.firstBinding), QStringLiteral("'Котельная 1'!$%1$5").arg(QLatin1String(tc.bindingCol)));
    EXPECT_EQ(Str(Cell(book, sheet, "B2"), "v"), QStringLiteral("=COUNTA('Котельная 1'!$A$5:$A$4000)"));
    EXPECT_EQ(Str(Cell(book, "Итоги", "B1"), "v"), QStringLiteral("='Котельная 1'!A5"));
    EXPECT_EQ(Str(Cell(book, "Итоги", "A2"), "v"), QStringLiteral("второй лист"));
    // References over a span of sheets that starts at the renamed one follow it.
    EXPECT_EQ(Str(Cell(book, "Итоги", "B3"), "v"), QStringLiteral("=SUM('Котельная 1:Итоги'!B2)"));
    EXPECT_EQ(Str(names, "_SUM3D_"), QStringLiteral("'Котельная 1:Итоги'!$B$2"));
    EXPECT_TRUE(Cell(book, sheet, "A1").value("bold").toBool());

    const QString fill = Str(Cell(book, sheet, "A5"), "fill");
    const QString bindFill = Str(Cell(book, sheet, QStringLiteral("%1%2").arg(QLatin1String(tc.bindingCol)).arg(5)), "fill");
    EXPECT_EQ(fill, QStringLiteral("FFFFFF99"));
    for (int k = 0; k < 4; ++k) {
        const QJsonObject t = Cell(book, sheet, QStringLiteral("A%1").arg(5 + k));
        EXPECT_EQ(Str(t, "v"), QStringLiteral("0%1.03.25 10:00").arg(k + 1));
        EXPECT_EQ(Str(t, "t"), QStringLiteral("s"));
        EXPECT_EQ(Str(t, "fill"), fill) << "row " << 5 + k;
        EXPECT_TRUE(t.value("bold").toBool());
        const QJsonObject n = Cell(book, sheet, QStringLiteral("%1%2").arg(QLatin1String(tc.bindingCol)).arg(5 + k));
        EXPECT_DOUBLE_EQ(n.value("v").toDouble(), 20.5 + k);
        EXPECT_EQ(Str(n, "fmt"), QStringLiteral("0.00"));
        EXPECT_EQ(Str(n, "fill"), bindFill);
    }
    // Below the copied rows the template's own formats stay.
    EXPECT_NE(Str(Cell(book, sheet, "A9"), "fill"), fill);

    const QString types = Str(book, "content_types");
    EXPECT_TRUE(types.contains("spreadsheetml.sheet.main+xml"));
    EXPECT_FALSE(types.contains("macroEnabled.main"));
    EXPECT_FALSE(types.contains("template.main"));
    EXPECT_FALSE(types.contains("calcChain"));
    const QJsonArray parts = book.value("parts").toArray();
    EXPECT_FALSE(parts.contains(QStringLiteral("xl/vbaProject.bin")));
    EXPECT_FALSE(parts.contains(QStringLiteral("xl/calcChain.xml")));
    EXPECT_FALSE(Str(book, "workbook").contains("vbaProject"));
    EXPECT_TRUE(Str(book, "workbook").contains("fullCalcOnLoad=\"1\""));
    EXPECT_TRUE(book.value("crc_ok").toBool());
    EXPECT_TRUE(book.value("order_ok").toBool());
}

INSTANTIATE_TEST_SUITE_P(Templates, FillTemplate,
                         ::testing::Values(TemplateCase{"rzk04.xlsx", "_RZCP_T0_AV_", "U"},
                                           TemplateCase{"rzk05_tmpl.xltx", "_RZCP_MOD_A_", "U"},
                                           TemplateCase{"rzk0432_macro.xlsm", "_RZCP_MOD_A_", "Q"}));

// Cells written in any order end up in address order, new rows between existing ones.
TEST(Excel2010, CellsWrittenOutOfOrderAreStoredInOrder)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("order.xlsx"));
    CExcel2010 xl;
    xl.Start();
    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("rzk0436.xlsx"))));
    const CExcelCell ts = xl.FindNamedCell(QStringLiteral("_TIME_STAMP_"));
    const CExcelCell k = xl.FindNamedCell(QStringLiteral("_RZCP_MOD_A_")); // K5
    const CExcelCell b = xl.FindNamedCell(QStringLiteral("_RZCP_TCPU_S_")); // B5
    xl.WriteCell(k, 15, QStringLiteral("  с пробелами <&> "));
    xl.WriteCell(b, 15, -1.5);
    xl.WriteCell(ts, 2, QStringLiteral("третья"));
    xl.WriteCell(k, 2, 1e-7);
    xl.WriteCell(b, 0, 7.0);
    xl.WriteCell(ts, 0, QString());
    xl.WriteCell(ts, 5, QStringLiteral("a\x01" "b _x0041_"));
    xl.WriteCell(ts, 6, QString(40000, u'я'));
    ASSERT_TRUE(xl.SaveAs(path));

    const QJsonObject book = XlsxTest::ReadWorkbook(path, 1, 30);
    const QString sheet = QStringLiteral("Лист отчёта");
    EXPECT_TRUE(book.value("order_ok").toBool());
    EXPECT_EQ(Str(Cell(book, sheet, "K20"), "v"), QStringLiteral("  с пробелами <&> "));
    EXPECT_DOUBLE_EQ(Cell(book, sheet, "B20").value("v").toDouble(), -1.5);
    EXPECT_EQ(Str(Cell(book, sheet, "A7"), "v"), QStringLiteral("третья"));
    EXPECT_DOUBLE_EQ(Cell(book, sheet, "K7").value("v").toDouble(), 1e-7);
    EXPECT_DOUBLE_EQ(Cell(book, sheet, "B5").value("v").toDouble(), 7.0);
    // An empty text leaves the cell empty, as writing "" does in a spreadsheet.
    EXPECT_TRUE(Cell(book, sheet, "A5").value("v").isNull());
    // A control character XML cannot carry is stored in the format's escape, and text that
    // reads like an escape is guarded (the reader shows the stored form); the length is cut
    // to what a cell holds.
    EXPECT_EQ(Str(Cell(book, sheet, "A10"), "v"), QStringLiteral("a_x0001_b _x005F_x0041_"));
    EXPECT_EQ(Str(Cell(book, sheet, "A11"), "v"), QString(32767, u'я'));
}

TEST(Excel2010, FindsOnlyNamesOfSingleCellsOfTheFirstSheet)
{
    CExcel2010 xl;
    xl.Start();
    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("rzk0436.xlsx"))));
    const struct
    {
        const char* name;
        int row;
        int col;
    } cases[] = {
        {"_TIME_STAMP_", 5, 1},
        {"_time_stamp_", 5, 1},    // names compare without case
        {"_RZCP_TCPU_S_", 5, 2},
        {"_AREA_", 0, 0},          // a range, not a cell
        {"_RZCP_T0_AV_", 0, 0},    // not in this template
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const CExcelCell cell = xl.FindNamedCell(QString::fromLatin1(c.name));
        EXPECT_EQ(cell.pos.row, c.row) << c.name;
        EXPECT_EQ(cell.pos.col, c.col) << c.name;
    }
}

TEST(Excel2010, RefusesSheetNamesASpreadsheetRefuses)
{
    CExcel2010 xl;
    xl.Start();
    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("rzk0436.xlsx"))));
    for (const QString& bad : {QStringLiteral("a:b"), QStringLiteral("x/y"), QString(), QString(32, u'Щ'),
                               QStringLiteral("Итоги"), QStringLiteral("итоги"), QStringLiteral("'quoted'")}) {
        EXPECT_FALSE(xl.SetSheetName(bad)) << bad.toStdString();
        EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_NAME);
        EXPECT_FALSE(xl.GetErrorText().isEmpty());
        EXPECT_EQ(xl.GetSheetName(), QStringLiteral("Лист отчёта"));
    }
    EXPECT_TRUE(xl.SetSheetName(QString(31, u'Щ')));
}

TEST(Excel2010, OpenAndSaveFailuresGiveCodesAndTexts)
{
    QTemporaryDir out;
    CExcel2010 xl;
    xl.Start();
    EXPECT_FALSE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("legacy.xls"))));
    EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_OPEN);
    EXPECT_TRUE(xl.GetErrorText().contains(QStringLiteral(".xls"))) << xl.GetErrorText().toStdString();
    EXPECT_FALSE(xl.IsOpen());

    EXPECT_FALSE(xl.OpenTemplate(out.filePath(QStringLiteral("missing.xlsx"))));
    EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_OPEN);

    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("rzk0436.xlsx"))));
    const QString badPath = out.filePath(QStringLiteral("no/such/folder/out.xlsx"));
    EXPECT_FALSE(xl.SaveAs(badPath));
    EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_SAVE);
    EXPECT_FALSE(QFile::exists(badPath));

    // Saving over an existing file replaces it and leaves no temporary file behind.
    const QString path = out.filePath(QStringLiteral("again.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(xl.SaveAs(path));
    EXPECT_GT(QFileInfo(path).size(), 1000);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("again.xlsx")});
}

TEST(Excel2010, NothingWorksBeforeStart)
{
    CExcel2010 xl;
    EXPECT_FALSE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("rzk0436.xlsx"))));
    EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_START);
    EXPECT_EQ(xl.GetErrorText(), QStringLiteral("Ошибка запуска MS Excel."));
}

// A value written where the cell has no element of its own keeps the format the
// spreadsheet shows there: the row's when the row has one, else the column's.
TEST(Excel2010, NewCellsTakeTheRowOrColumnFormat)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("rowcol.xlsx"));
    CExcel2010 xl;
    xl.Start();
    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("rowcol.xlsx"))));
    const CExcelCell ts = xl.FindNamedCell(QStringLiteral("_TIME_STAMP_")); // A5
    xl.WriteCell(ts, 3, 1.5);   // A8: row 8 has a format
    xl.WriteCell(ts, 7, 2.5);   // A12: neither
    const CExcelCell c = xl.FindNamedCell(QStringLiteral("_RZCP_R_OUT_")); // C5
    xl.WriteCell(c, 3, 3.5);    // C8: the row's format wins over the column's
    xl.WriteCell(c, 7, 4.5);    // C12: the column's
    ASSERT_TRUE(xl.SaveAs(path)) << xl.GetErrorText().toStdString();

    const QJsonObject book = XlsxTest::ReadWorkbook(path, 8, 12);
    const QString sheet = QStringLiteral("Лист отчёта");
    const struct
    {
        const char* cell;
        double value;
        const char* fill;
        const char* fmt;
    } cases[] = {
        {"A8", 1.5, "FF00B050", "0.000"},
        {"A12", 2.5, "", "General"},
        {"C8", 3.5, "FF00B050", "0.000"},
        {"C12", 4.5, "FF7030A0", "0.0"},
    };
    for (const auto& k : cases) {
        const QJsonObject cell = Cell(book, sheet, QLatin1String(k.cell));
        EXPECT_DOUBLE_EQ(cell.value("v").toDouble(), k.value) << k.cell;
        EXPECT_EQ(Str(cell, "fill"), QLatin1String(k.fill)) << k.cell;
        EXPECT_EQ(Str(cell, "fmt"), QLatin1String(k.fmt)) << k.cell;
    }
}

// Copying a named cell's format down repeats its merge with the neighbours in its row and
// extends the conditional formats over it, as pasting formats does; a merge in the way goes.
TEST(Excel2010, CopyFormatDownRepeatsMergesAndConditionalFormats)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("merged.xlsx"));
    CExcel2010 xl;
    xl.Start();
    ASSERT_TRUE(xl.OpenTemplate(XlsxTest::Template(QStringLiteral("merged_cf.xlsx"))));
    const CExcelCell ts = xl.FindNamedCell(QStringLiteral("_TIME_STAMP_"));   // A5, merged over A5:B5
    const CExcelCell t1 = xl.FindNamedCell(QStringLiteral("_RZCP_T1_AV_"));   // C5, conditionally formatted
    xl.CopyFormatDown(ts, 3);
    xl.CopyFormatDown(t1, 3);
    xl.CopyFormatDown(t1, 3); // twice gives the same ranges
    ASSERT_TRUE(xl.SaveAs(path)) << xl.GetErrorText().toStdString();

    const QJsonObject book = XlsxTest::ReadWorkbook(path, 5, 9);
    const QString sheet = QStringLiteral("Лист отчёта");
    const QJsonArray merged = book.value("merged").toObject().value(sheet).toArray();
    EXPECT_EQ(merged, (QJsonArray{"A5:B5", "A6:B6", "A7:B7", "A8:B8"}));
    const QJsonArray cf = book.value("cf").toObject().value(sheet).toArray();
    EXPECT_EQ(cf, (QJsonArray{"C5 C6:C8", "E1:E3"}));
    for (const char* ref : {"A6", "A7", "A8"})
        EXPECT_EQ(Str(Cell(book, sheet, QLatin1String(ref)), "fill"), QStringLiteral("FFFFFF99")) << ref;
    EXPECT_EQ(Str(Cell(book, sheet, "C8"), "fill"), QStringLiteral("FFDDEBF7"));
    EXPECT_NE(Str(Cell(book, sheet, "A9"), "fill"), QStringLiteral("FFFFFF99"));
}
