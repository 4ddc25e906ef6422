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

// A rectangle of cells, corners included.
struct SCellRange
{
    SCellPos first;
    SCellPos last;
    bool IsValid() const { return first.IsValid() && last.IsValid(); }
    bool Contains(SCellPos pos) const
    {
        return pos.row >= first.row && pos.row <= last.row && pos.col >= first.col && pos.col <= last.col;
    }
    bool Contains(const SCellRange& r) const { return Contains(r.first) && Contains(r.last); }
    bool Intersects(const SCellRange& r) const
    {
        return r.first.row <= last.row && r.last.row >= first.row && r.first.col <= last.col && r.last.col >= first.col;
    }
};

constexpr int MAX_ROW = 1048576;
constexpr int MAX_COL = 16384;

// "A1"-style address with optional "$" markers; an invalid position for anything else
// or for a cell outside the sheet limits.
SCellPos ParseCellRef(const QString& ref);
// "A1" text of a position.
QString FormatCellRef(SCellPos pos);
// "A1" or "A1:B2" (with optional "$" markers) as a range with its corners in order;
// invalid for anything else.
SCellRange ParseRangeRef(const QString& ref);
// "A1" for a single cell, else "A1:B2".
QString FormatRangeRef(const SCellRange& range);
// Column letters of a column number ("A", "AB").
QString ColumnName(int col);

// Sheet name as it stands before "!" in a formula: quoted when it holds anything but
// letters, digits, "_" and "." or could be read as a cell reference.
QString QuoteSheetName(const QString& name);

// Formula text with every reference to the sheet oldName (compared without case, quoted
// or not) turned into a reference to newName. String literals, external workbook
// references and other sheets are left alone.
QString RenameSheetInFormula(const QString& formula, const QString& oldName, const QString& newName);

// The formula of a cell dRow rows and dCol columns away from the cell it was written for,
// as copying it there would make it: relative references move, "$" parts stay, and a
// reference pushed off the sheet becomes #REF!.
QString ShiftFormula(const QString& formula, int dRow, int dCol);

// Splits a defined name's text "Sheet!$A$1" / "'My sheet'!A1" into sheet and cell.
// False when the text is not exactly one cell of a named sheet.
bool ParseSheetCellRef(const QString& text, QString* sheet, SCellPos* pos);

// True when Excel would accept the text as a worksheet name.
bool IsValidSheetName(const QString& name);

} // namespace Xlsx
