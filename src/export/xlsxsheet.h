#pragma once

#include "export/xlsxformula.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <map>
#include <vector>

// One worksheet part held as an XML tree, with an index of its rows so that writing
// thousands of cells stays fast. Rows and cells are created in address order, which
// the format requires.
class CXlsxSheet
{
public:
    bool Load(const QByteArray& xml, QString* error);
    QByteArray Save();

    // Style index of a cell; a cell without an element of its own has the style of its row
    // when the row has one, else that of its column (0 when none).
    unsigned GetStyle(Xlsx::SCellPos pos) const;
    // Writes outside the sheet's limits are ignored.
    // Sets the style of a cell, creating it when needed; style 0 removes the attribute.
    void SetStyle(Xlsx::SCellPos pos, unsigned style);
    void SetNumber(Xlsx::SCellPos pos, double value);
    // Writes the text as an inline string; an empty text leaves the cell without a value.
    void SetText(Xlsx::SCellPos pos, const QString& text);
    // Gives the count cells below a cell its format, as pasting formats does: the style,
    // a merge of the cell with its neighbours in the row, and the conditional formats
    // that cover the cell.
    void CopyFormatDown(Xlsx::SCellPos pos, int count);

    // Every formula text of the sheet (cells, conditional formats, data validation)
    // with references to oldName turned into newName.
    void RenameSheetReferences(const QString& oldName, const QString& newName);
    // Selection and scroll position back to A1.
    void GoToStart();

private:
    pugi::xml_node FindRow(int row) const;
    pugi::xml_node GetRow(int row);
    pugi::xml_node FindCell(Xlsx::SCellPos pos) const;
    pugi::xml_node GetCell(Xlsx::SCellPos pos);
    // Clears the value, type and formula of a cell, keeping its style and address.
    void ClearValue(pugi::xml_node cell);
    void ExpandSharedFormula(Xlsx::SCellPos masterPos, pugi::xml_node master);
    unsigned InheritedStyle(Xlsx::SCellPos pos) const;
    void LoadColumnStyles();
    Xlsx::SCellRange MergeStartingAt(Xlsx::SCellPos pos) const;
    void RepeatMergeDown(const Xlsx::SCellRange& merge, const Xlsx::SCellRange& target);
    void ExtendConditionalFormats(Xlsx::SCellPos source, const Xlsx::SCellRange& target);
    bool NormalizeAddresses(QString* error);
    void UpdateDimension();

    pugi::xml_document m_doc;
    pugi::xml_node m_sheetData;
    std::map<int, pugi::xml_node> m_rows;
    struct SColumnStyle
    {
        int min;
        int max;
        unsigned style;
    };
    std::vector<SColumnStyle> m_columnStyles;
    int m_maxCol = 0;
    int m_minCol = 0;
};
