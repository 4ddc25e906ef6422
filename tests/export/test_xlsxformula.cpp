#include "export/xlsxformula.h"

#include <gtest/gtest.h>

using namespace Xlsx;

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenameSheetInFormula(QString::fromUtf8(c.formula), QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName)),
                  QString::fromUtf8(c.expected))
            << c.formula;
    }
}

TEST(XlsxFormula, CellReferences)
{
    EXPECT_EQ(ParseCellRef("A1").row, 1);
    EXPECT_EQ(ParseCellRef("$AB$12").col, 28);
    EXPECT_EQ(ParseCellRef("XFD1048576").col, MAX_COL);
    EXPECT_FALSE(ParseCellRef("XFE1").IsValid());
    EXPECT_FALSE(ParseCellRef("A1048577").IsValid());
    EXPECT_FALSE(ParseCellRef("A0").IsValid());
    EXPECT_FALSE(ParseCellRef("A1:B2").IsValid());
    EXPECT_FALSE(ParseCellRef("1A").IsValid());
    EXPECT_EQ(FormatCellRef({27, 703}), QStringLiteral("AAA27"));
    QString sheet;
    SCellPos pos;
    ASSERT_TRUE(ParseSheetCellRef(QStringLiteral("'Лист отчёта'!$B$5"), &sheet, &pos));
    EXPECT_EQ(sheet, QStringLiteral("Лист отчёта"));
    EXPECT_EQ(pos.col, 2);
    EXPECT_FALSE(ParseSheetCellRef(QStringLiteral("Sheet1!$A$1:$B$2"), &sheet, &pos));
    EXPECT_FALSE(ParseSheetCellRef(QStringLiteral("$A$1"), &sheet, &pos));
    EXPECT_FALSE(ParseSheetCellRef(QStringLiteral("#REF!"), &sheet, &pos));
}
