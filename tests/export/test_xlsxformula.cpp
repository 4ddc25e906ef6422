/*
 * Tests the Xlsx formula helpers: renaming a sheet inside formula text, parsing and printing cell
 * references and ranges, and shifting relative references the way a copied formula reads them.
 * Each table row runs through one function, and a failure reports the formula.
 */
#include "export/xlsxformula.h"

#include <gtest/gtest.h>

using namespace Xlsx;

// Sheet names match without case but only as whole names, so Sheet10 stays. Text in quotes and
// references behind "[1]" are untouched, and a name without '!' is no reference. A new name is
// quoted when it has a space or a quote (doubled inside) or reads like a cell reference. A span is
// quoted as a whole when either end needs it.
TEST(XlsxFormula, RenamesOnlyReferencesToTheSheet)
{
    const struct
    {
        const char* formula;
        const char* oldName;
        const char* newName;
        const char* expected;
    } cases[] = {
        {"SUM(Sheet1!A1:B2)", "Sheet1", "Котельная 1", "SUM('Котельная 1'!A1:B2)"},
        {"'Лист отчёта'!$A$5", "Лист отчёта", "Отчёт", "Отчёт!$A$5"},
        {"sheet1!A1+Sheet10!A1", "Sheet1", "New", "New!A1+Sheet10!A1"},
        {"\"Sheet1!A1\"&Sheet1!B1", "Sheet1", "X", "\"Sheet1!A1\"&X!B1"},
        {"[1]Sheet1!A1+Sheet1!A1", "Sheet1", "X", "[1]Sheet1!A1+X!A1"},
        {"Sheet1+1", "Sheet1", "X", "Sheet1+1"},
        {"'It''s'!A1", "It's", "Its", "Its!A1"},
        {"Data!A1", "Sheet1", "X", "Data!A1"},
        {"Sheet1!A1", "Sheet1", "R1C1", "'R1C1'!A1"},
        {"Sheet1!A1", "Sheet1", "AB12", "'AB12'!A1"},
        {"Sheet1!A1", "Sheet1", "O'Brien", "'O''Brien'!A1"},
        {"'unclosed", "Sheet1", "X", "'unclosed"},
        // Spans of sheets ("3-D" references), either end renamed, quoted as a whole.
        {"SUM(Лист1:Итоги!B6)", "Лист1", "Котельная 1", "SUM('Котельная 1:Итоги'!B6)"},
        {"SUM(Лист1:Итоги!B6)", "Лист1", "Отчёт", "SUM(Отчёт:Итоги!B6)"},
        {"SUM('Лист отчёта:Итоги'!$B$2)", "Лист отчёта", "Котельная 1", "SUM('Котельная 1:Итоги'!$B$2)"},
        {"SUM('Лист отчёта:Итоги'!$B$2)", "Лист отчёта", "Отчёт", "SUM(Отчёт:Итоги!$B$2)"},
        {"SUM(Первый:Sheet1!A1)", "Sheet1", "O'Brien", "SUM('Первый:O''Brien'!A1)"},
        {"SUM(Data:Итоги!A1)", "Sheet1", "X", "SUM(Data:Итоги!A1)"},
        {"[1]Sheet1:Sheet2!A1", "Sheet1", "X", "[1]Sheet1:Sheet2!A1"},
        {"Sheet1!A1:B2", "Sheet1", "X", "X!A1:B2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenameSheetInFormula(QString::fromUtf8(c.formula), QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName)),
                  QString::fromUtf8(c.expected))
            << c.formula;
    }
}

TEST(XlsxFormula, CellReferences)
{
    // Rows and columns count from 1, so AB is 26 + 2 = 28. XFD is MAX_COL and 1048576 is the last
    // row; one past either is invalid.
    EXPECT_EQ(ParseCellRef("A1").row, 1);
    EXPECT_EQ(ParseCellRef("$AB$12").col, 28);
    EXPECT_EQ(ParseCellRef("XFD1048576").col, MAX_COL);
    EXPECT_FALSE(ParseCellRef("XFE1").IsValid());
    EXPECT_FALSE(ParseCellRef("A1048577").IsValid());
    EXPECT_FALSE(ParseCellRef("A0").IsValid());
    EXPECT_FALSE(ParseCellRef("A1:B2").IsValid());
    EXPECT_FALSE(ParseCellRef("1A").IsValid());
    // SCellPos is {row, col}. Column 703 is AAA, because A..Z cover 1..26 and AA..ZZ cover
    // 27..702.
    EXPECT_EQ(FormatCellRef({27, 703}), QStringLiteral("AAA27"));
    QString sheet;
    SCellPos pos;
    ASSERT_TRUE(ParseSheetCellRef(QStringLiteral("'Лист отчёта'!$B$5"), &sheet, &pos));
    EXPECT_EQ(sheet, QStringLiteral("Лист отчёта"));
    EXPECT_EQ(pos.col, 2);
    // Only a single cell with a sheet name parses: a range, a missing sheet and "#REF!" all fail.
    EXPECT_FALSE(ParseSheetCellRef(QStringLiteral("Sheet1!$A$1:$B$2"), &sheet, &pos));
    EXPECT_FALSE(ParseSheetCellRef(QStringLiteral("$A$1"), &sheet, &pos));
    EXPECT_FALSE(ParseSheetCellRef(QStringLiteral("#REF!"), &sheet, &pos));
}

// A formula copied dRow/dCol away, as a shared formula's dependents read it.
TEST(XlsxFormula, ShiftsRelativeReferences)
{
    // Dollar-marked parts stay fixed, and whole-column and whole-row spans shift too. Function
    // names such as LOG10 and quoted text are left as they are. A reference pushed before A1 or
    // past the last row or column becomes "#REF!".
    const struct
    {
        const char* formula;
        int dRow;
        int dCol;
        const char* expected;
    } cases[] = {
        {"A1*2", 1, 0, "A2*2"},
        {"$A1+A$1+$A$1", 2, 3, "$A3+D$1+$A$1"},
        {"SUM(B2:C4)", 3, 1, "SUM(C5:D7)"},
        {"SUM(A:A)+SUM(2:3)+SUM($B:C)", 1, 1, "SUM(B:B)+SUM(3:4)+SUM($B:D)"},
        {"'Лист отчёта'!A5+Итоги!B1", 1, 0, "'Лист отчёта'!A6+Итоги!B2"},
        {"LOG10(A1)+ATAN2(1,2)", 1, 0, "LOG10(A2)+ATAN2(1,2)"},      // functions named like cells
        {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},                             // text stays text
        {"_TIME_STAMP_+Table1[Col1]+[1]Sheet1!A1", 1, 0, "_TIME_STAMP_+Table1[Col1]+[1]Sheet1!A2"},
        {"1.5E+3+A1", 1, 0, "1.5E+3+A2"},
        {"A1", -1, 0, "#REF!"},
        {"XFD1", 0, 1, "#REF!"},
        {"A1048576", 1, 0, "#REF!"},
        {"B2", -1, -1, "A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftFormula(QString::fromUtf8(c.formula), c.dRow, c.dCol), QString::fromUtf8(c.expected)) << c.formula;
}

TEST(XlsxFormula, Ranges)
{
    // The corners are put in order and the '$' marks are dropped on output, so "$C$5:A2" prints as
    // "A2:C5".
    const SCellRange r = ParseRangeRef(QStringLiteral("$C$5:A2"));
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(FormatRangeRef(r), QStringLiteral("A2:C5"));
    EXPECT_EQ(FormatRangeRef(ParseRangeRef(QStringLiteral("B7"))), QStringLiteral("B7"));
    EXPECT_FALSE(ParseRangeRef(QStringLiteral("A1:")).IsValid());
    // Whole-column spans are not valid ranges here, unlike in ShiftFormula.
    EXPECT_FALSE(ParseRangeRef(QStringLiteral("A:C")).IsValid());
    // SCellPos{5, 3} is C5, the range's far corner; row 6 lies outside.
    EXPECT_TRUE(r.Contains(SCellPos{5, 3}));
    EXPECT_FALSE(r.Contains(SCellPos{6, 3}));
    EXPECT_TRUE(r.Intersects(ParseRangeRef(QStringLiteral("C5:D9"))));
    EXPECT_FALSE(r.Intersects(ParseRangeRef(QStringLiteral("D1:D9"))));
}
