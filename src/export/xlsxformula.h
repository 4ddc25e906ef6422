#pragma once

#include <QString>

// Cell addresses and formula texts of the OOXML worksheet format.
namespace Xlsx {

// A cell position, both counted from 1 (row 1, column 1 is "A1").
struct SCellPos
{
    int row = 0;
    int col = 0;
    bool IsValid() const { return row > 0 && col > 0; }
};

constexpr int MAX_ROW = 1048576;
constexpr int MAX_COL = 16384;

// "A1"-style address with optional "$" markers; an invalid position for anything else
// or for a cell outside the sheet limits.
SCellPos ParseCellRef(const QString& ref);
// "A1" text of a position.
QString FormatCellRef(SCellPos pos);
// Column letters of a column number ("A", "AB").
QString ColumnName(int col);

// Sheet name as it stands before "!" in a formula: quoted when it holds anything but
// letters, digits, "_" and "." or could be read as a cell reference.
QString QuoteSheetName(const QString& name);

// Formula text with every reference to the sheet oldName (compared without case, quoted
// or not) turned into a reference to newName. String literals, external workbook
// references and other sheets are left alone.
QString RenameSheetInFormula(const QString& formula, const QString& oldName, const QString& newName);

// Splits a defined name's text "Sheet!$A$1" / "'My sheet'!A1" into sheet and cell.
// False when the text is not exactly one cell of a named sheet.
bool ParseSheetCellRef(const QString& text, QString* sheet, SCellPos* pos);

// True when Excel would accept the text as a worksheet name.
bool IsValidSheetName(const QString& name);

} // namespace Xlsx
