/*
 * Edits one worksheet's XML in place through pugixml, keeping rows in ascending number and cells
 * in ascending column, each with an explicit canonical address. Load parses the document and finds
 * sheetData, reads the column styles, and lets NormalizeAddresses fill m_rows (an ordered map from
 * row number to row node) and the used column extent m_minCol..m_maxCol. GetRow and GetCell find
 * or insert nodes at their sorted place. SetNumber, SetText and SetStyle build on them, and
 * ClearValue expands a shared formula before removing it. CopyFormatDown repeats a cell's styles,
 * merge and conditional formats down the rows below, and Save writes the dimension from the
 * tracked extent. Load must succeed before any other call.
 */
#include "export/xlsxsheet.h"

#include "export/xlsxxml.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

using Xlsx::SCellPos;
using XlsxXml::LocalName;

namespace {

// Compares the local name, so prefixed elements such as "x:row" match too.
bool IsElement(pugi::xml_node n, const char* localName)
{
    return n.type() == pugi::node_element && std::strcmp(LocalName(n), localName) == 0;
}

SCellPos CellPos(pugi::xml_node cell)
{
    return Xlsx::ParseCellRef(QString::fromLatin1(cell.attribute("r").value()));
}

// Column of a cell whose address is known to be well formed (checked on load or written
// by us); the hot path of every lookup, so no conversion to QString.
int CellCol(pugi::xml_node cell)
{
    int col = 0;
    // Reads only the upper-case letters at the start: "AB12" gives 1*26+2=28 and stops at "1". A
    // lower-case or "$" address would read as 0, which is why the load rewrites every address.
    for (const char* p = cell.attribute("r").value(); *p >= 'A' && *p <= 'Z'; ++p)
        col = col * 26 + (*p - 'A' + 1);
    return col;
}

bool InSheet(SCellPos pos)
{
    // Guards the public setters, which ignore positions outside the sheet.
    return pos.IsValid() && pos.row <= Xlsx::MAX_ROW && pos.col <= Xlsx::MAX_COL;
}

// Cell text as the format stores it: at most 32767 characters, control characters that
// XML cannot carry written as "_xHHHH_", and a literal "_xHHHH_" guarded by "_x005F".
QString EscapeCellText(const QString& text)
{
    // The literal guard runs first, so the "_xHHHH_" sequences added below are not guarded
    // themselves. Example: the text "_x0041_" is stored as "_x005F_x0041_", and the character 0x01
    // as "_x0001_". Tab, line feed and carriage return stay as they are.
    static const QRegularExpression kLiteralEscape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    // The limit counts characters of the original text, before any escape lengthens it.
    QString out = text.left(32767);
    out.replace(kLiteralEscape, QStringLiteral("_x005F_\\1"));
    QString result;
    result.reserve(out.size());
    for (QChar c : out) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            result += QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u'_';
        else
            result += c;
    }
    return result;
}

std::string NumberText(double value)
{
    char buf[64];
    // to_chars gives the shortest text that reads back as the same double, whatever the locale:
    // 0.1 is "0.1" and 1e21 is "1e+21". 64 characters hold any result.
    const auto res = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, res.ptr);
}

} // namespace

bool CXlsxSheet::Load(const QByteArray& xml, QString* error)
{
    // Cleared first so that the index and extent never mix with an earlier sheet.
    m_rows.clear();
    m_minCol = m_maxCol = 0;
    if (!XlsxXml::Parse(m_doc, xml, QStringLiteral("лист"), error))
        return false;
    m_sheetData = XlsxXml::Child(m_doc.document_element(), "sheetData");
    if (!m_sheetData) {
        *error = QStringLiteral("В первом листе книги нет данных листа (sheetData).");
        return false;
    }
    XlsxXml::DropFormulaResults(m_doc);
    LoadColumnStyles();
    return NormalizeAddresses(error);
}

// Rows and cells may omit their address; give every one an explicit address so that
// lookups and insertions can rely on it, and reject an order the format forbids.
bool CXlsxSheet::NormalizeAddresses(QString* error)
{
    int prevRow = 0;
    for (pugi::xml_node row = m_sheetData.first_child(); row; row = row.next_sibling()) {
        if (!IsElement(row, "row"))
            continue;
        // A row without "r" follows the previous one, so an unnumbered row after row 3 becomes 4.
        // as_int gives 0 for an unreadable number, which fails below.
        int r = prevRow + 1;
        if (pugi::xml_attribute a = row.attribute("r"))
            r = a.as_int();
        // Equal or descending numbers and rows past MAX_ROW are refused, so m_rows never holds two
        // nodes for one row.
        if (r <= prevRow || r > Xlsx::MAX_ROW) {
            *error = QStringLiteral("Строки первого листа книги повреждены (строка %1).").arg(r);
            return false;
        }
        // "spans" names the columns a row uses; cells written later can fall outside it, so the
        // hint is dropped.
        row.remove_attribute("spans");
        if (!row.attribute("r"))
            row.append_attribute("r") = r;
        m_rows.emplace(r, row);
        prevRow = r;
        int prevCol = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (!IsElement(cell, "c"))
                continue;
            // Cells follow the same rule: a cell without "r" takes the column after the previous
            // cell.
            SCellPos pos{r, prevCol + 1};
            if (cell.attribute("r"))
                pos = CellPos(cell);
            // A cell addressed to another row, or not to the right of the previous cell, is
            // refused.
            if (!pos.IsValid() || pos.row != r || pos.col <= prevCol) {
                *error = QStringLiteral("Ячейки первого листа книги повреждены (строка %1).").arg(r);
                return false;
            }
            // Lookups read the canonical form ("B7"); rewrite anything else ("b7", "$B$7").
            const QByteArray canonical = Xlsx::FormatCellRef(pos).toLatin1();
            if (!cell.attribute("r"))
                cell.append_attribute("r");
            if (std::strcmp(cell.attribute("r").value(), canonical.constData()) != 0)
                cell.attribute("r").set_value(canonical.constData());
            prevCol = pos.col;
            // 0 means no cell has been seen yet, so the first cell sets the minimum.
            m_minCol = m_minCol == 0 ? pos.col : std::min(m_minCol, pos.col);
            m_maxCol = std::max(m_maxCol, pos.col);
        }
    }
    return true;
}

QByteArray CXlsxSheet::Save()
{
    UpdateDimension();
    return XlsxXml::Save(m_doc);
}

void CXlsxSheet::UpdateDimension()
{
    pugi::xml_node dim = XlsxXml::Child(m_doc.document_element(), "dimension");
    // Nothing changes when there is no dimension element, no row or no cell. Example: rows 2 to 10
    // and columns 2 to 5 give "B2:E10". Rows in m_rows count even when they hold no cell.
    if (!dim || m_rows.empty() || m_minCol == 0)
        return;
    const SCellPos first{m_rows.begin()->first, m_minCol};
    const SCellPos last{m_rows.rbegin()->first, m_maxCol};
    const QString ref = Xlsx::FormatCellRef(first) + u':' + Xlsx::FormatCellRef(last);
    dim.attribute("ref").set_value(ref.toLatin1().constData());
}

pugi::xml_node CXlsxSheet::FindRow(int row) const
{
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? pugi::xml_node() : it->second;
}

pugi::xml_node CXlsxSheet::GetRow(int row)
{
    if (pugi::xml_node found = FindRow(row))
        return found;
    // The new row takes the namespace prefix of sheetData.
    const std::string name = XlsxXml::Prefix(m_sheetData) + "row";
    // Inserted before the next higher row to keep rows ascending, or after all others when none is
    // higher.
    const auto next = m_rows.upper_bound(row);
    pugi::xml_node node = next == m_rows.end() ? m_sheetData.append_child(name.c_str())
                                               : m_sheetData.insert_child_before(name.c_str(), next->second);
    node.append_attribute("r") = row;
    m_rows.emplace(row, node);
    return node;
}

pugi::xml_node CXlsxSheet::FindCell(SCellPos pos) const
{
    // A missing row gives a null node, and the loop ends at once.
    const pugi::xml_node row = FindRow(pos.row);
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (!IsElement(cell, "c"))
            continue;
        const int col = CellCol(cell);
        if (col == pos.col)
            return cell;
        // Cells are in ascending column order, so the search stops at the first column beyond pos.
        if (col > pos.col)
            break;
    }
    return {};
}

pugi::xml_node CXlsxSheet::GetCell(SCellPos pos)
{
    pugi::xml_node row = GetRow(pos.row);
    pugi::xml_node before;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (!IsElement(cell, "c"))
            continue;
        const int col = CellCol(cell);
        if (col == pos.col)
            return cell;
        // The first cell to the right is remembered; the new cell goes before it.
        if (col > pos.col) {
            before = cell;
            break;
        }
    }
    const std::string name = XlsxXml::Prefix(m_sheetData) + "c";
    pugi::xml_node cell;
    if (before) {
        cell = row.insert_child_before(name.c_str(), before);
    } else {
        // Cells come before any extension element a row may carry.
        pugi::xml_node ext = XlsxXml::Child(row, "extLst");
        cell = ext ? row.insert_child_before(name.c_str(), ext) : row.append_child(name.c_str());
    }
    cell.append_attribute("r") = Xlsx::FormatCellRef(pos).toLatin1().constData();
    // A spreadsheet shows a cell without an element in its row's or column's format; a
    // value written there keeps it.
    if (const unsigned style = InheritedStyle(pos))
        cell.append_attribute("s") = style;
    // Keeps the extent current for UpdateDimension.
    m_minCol = m_minCol == 0 ? pos.col : std::min(m_minCol, pos.col);
    m_maxCol = std::max(m_maxCol, pos.col);
    return cell;
}

void CXlsxSheet::LoadColumnStyles()
{
    m_columnStyles.clear();
    for (pugi::xml_node col : XlsxXml::Child(m_doc.document_element(), "cols").children()) {
        // Style 0 is the default and needs no entry; each kept col element covers columns min to
        // max.
        const unsigned style = col.attribute("style").as_uint();
        if (IsElement(col, "col") && style != 0)
            m_columnStyles.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(), style});
    }
}

unsigned CXlsxSheet::InheritedStyle(SCellPos pos) const
{
    const pugi::xml_node row = FindRow(pos.row);
    // A row style counts only when customFormat is set, and then it wins over column styles.
    // Otherwise the first col range holding the column decides, and 0 means the default.
    if (row.attribute("customFormat").as_bool())
        return row.attribute("s").as_uint();
    for (const SColumnStyle& c : m_columnStyles) {
        if (pos.col >= c.min && pos.col <= c.max)
            return c.style;
    }
    return 0;
}

unsigned CXlsxSheet::GetStyle(SCellPos pos) const
{
    // An existing cell's own style counts even when it is 0; there is no fallback to row or column
    // then.
    if (pugi::xml_node cell = FindCell(pos))
        return cell.attribute("s").as_uint();
    return InheritedStyle(pos);
}

void CXlsxSheet::SetStyle(SCellPos pos, unsigned style)
{
    if (!InSheet(pos))
        return;
    pugi::xml_node cell = GetCell(pos);
    // 0 removes the attribute, which reads as the default style; the cell is created either way.
    if (style == 0) {
        cell.remove_attribute("s");
        return;
    }
    pugi::xml_attribute s = cell.attribute("s");
    if (!s)
        s = cell.insert_attribute_after("s", cell.attribute("r"));
    s.set_value(style);
}

void CXlsxSheet::ClearValue(pugi::xml_node cell)
{
    // Type and metadata attributes go, so a later value carries no stale type.
    cell.remove_attribute("t");
    cell.remove_attribute("cm");
    cell.remove_attribute("vm");
    for (pugi::xml_node n = cell.first_child(); n;) {
        // next is taken before removal, since a removed node no longer has siblings.
        const pugi::xml_node next = n.next_sibling();
        // A shared formula's master (one with "ref") is expanded first, since the other cells hold
        // only its group number "si" and would lose their formula.
        if (IsElement(n, "f") && std::strcmp(n.attribute("t").value(), "shared") == 0 && n.attribute("ref"))
            ExpandSharedFormula(CellPos(cell), n);
        if (IsElement(n, "f") || IsElement(n, "v") || IsElement(n, "is"))
            cell.remove_child(n);
        n = next;
    }
}

// The cells that share the formula of an overwritten cell only name it by its group
// number: each gets the formula written out, moved to its own place.
void CXlsxSheet::ExpandSharedFormula(SCellPos masterPos, pugi::xml_node master)
{
    // Example: master B2 with formula "A2*2", ref "B2:B4" and si 0. B3 gets "A3*2" and B4 gets
    // "A4*2", each now an ordinary formula.
    const Xlsx::SCellRange range = Xlsx::ParseRangeRef(QString::fromLatin1(master.attribute("ref").value()));
    if (!range.IsValid())
        return;
    const QString formula = QString::fromUtf8(master.text().get());
    const int si = master.attribute("si").as_int();
    // Only rows of m_rows inside the range are visited, starting at its first row.
    for (auto it = m_rows.lower_bound(range.first.row); it != m_rows.end() && it->first <= range.last.row; ++it) {
        for (pugi::xml_node cell = it->second.first_child(); cell; cell = cell.next_sibling()) {
            // Non-cell nodes get column 0 and are skipped as being below the range.
            const int col = IsElement(cell, "c") ? CellCol(cell) : 0;
            if (col < range.first.col || col > range.last.col)
                continue;
            pugi::xml_node f = XlsxXml::Child(cell, "f");
            // Only cells of the same group change; other shared groups in the range stay as they
            // are.
            if (!f || f == master || std::strcmp(f.attribute("t").value(), "shared") != 0 || f.attribute("si").as_int() != si)
                continue;
            f.remove_attribute("t");
            f.remove_attribute("si");
            f.remove_attribute("ref");
            const QString own = Xlsx::ShiftFormula(formula, it->first - masterPos.row, col - masterPos.col);
            f.text().set(own.toUtf8().constData());
        }
    }
}

void CXlsxSheet::SetNumber(SCellPos pos, double value)
{
    if (!InSheet(pos))
        return;
    pugi::xml_node cell = GetCell(pos);
    ClearValue(cell);
    // A NaN or infinite value leaves the cell empty after clearing.
    if (!std::isfinite(value))
        return;
    const std::string name = XlsxXml::Prefix(cell) + "v";
    // "v" goes first among the cell's children.
    cell.prepend_child(name.c_str()).text().set(NumberText(value).c_str());
}

void CXlsxSheet::SetText(SCellPos pos, const QString& text)
{
    if (!InSheet(pos))
        return;
    pugi::xml_node cell = GetCell(pos);
    ClearValue(cell);
    // Empty text leaves the cell with no value.
    if (text.isEmpty())
        return;
    cell.append_attribute("t") = "inlineStr";
    const std::string pre = XlsxXml::Prefix(cell);
    pugi::xml_node t = cell.prepend_child((pre + "is").c_str()).append_child((pre + "t").c_str());
    const QString escaped = EscapeCellText(text);
    // escaped cannot be empty here, because text is not. Leading or trailing whitespace needs
    // xml:space so that readers keep it.
    if (escaped.front().isSpace() || escaped.back().isSpace())
        t.append_attribute("xml:space") = "preserve";
    t.text().set(escaped.toUtf8().constData());
}

void CXlsxSheet::CopyFormatDown(SCellPos pos, int count)
{
    // count is the number of rows below pos, clamped to the sheet; 0 or less does nothing.
    // Example: pos B3, count 2, merge B3:D3. Columns B to D of rows 4 and 5 take the styles of
    // B3:D3, rows 4 and 5 get merges B4:D4 and B5:D5, and conditional formats covering B3 gain
    // B4:D5.
    const int lastRow = std::min(pos.row + count, Xlsx::MAX_ROW);
    if (!InSheet(pos) || lastRow <= pos.row)
        return;
    const Xlsx::SCellRange merge = MergeStartingAt(pos);
    const int lastCol = merge.IsValid() ? merge.last.col : pos.col;
    for (int col = pos.col; col <= lastCol; ++col) {
        // Each column's style is read once from the source row, inherited style included.
        const unsigned style = GetStyle({pos.row, col});
        for (int row = pos.row + 1; row <= lastRow; ++row)
            SetStyle({row, col}, style);
    }
    const Xlsx::SCellRange target{{pos.row + 1, pos.col}, {lastRow, lastCol}};
    if (merge.IsValid())
        RepeatMergeDown(merge, target);
    ExtendConditionalFormats(pos, target);
}

// A merge of one row whose first cell is pos; invalid when there is none.
Xlsx::SCellRange CXlsxSheet::MergeStartingAt(SCellPos pos) const
{
    // Only a merge of exactly one row starting at pos counts; a taller merge is not repeated.
    for (pugi::xml_node m : XlsxXml::Child(m_doc.document_element(), "mergeCells").children()) {
        const Xlsx::SCellRange r = IsElement(m, "mergeCell") ? Xlsx::ParseRangeRef(XlsxXml::Text(m.attribute("ref").value()))
                                                             : Xlsx::SCellRange{};
        if (r.IsValid() && r.first.row == pos.row && r.first.col == pos.col && r.last.row == pos.row)
            return r;
    }
    return {};
}

// Every row of target gets the merge; merges in the way go, as merges may not overlap.
void CXlsxSheet::RepeatMergeDown(const Xlsx::SCellRange& merge, const Xlsx::SCellRange& target)
{
    pugi::xml_node cells = XlsxXml::Child(m_doc.document_element(), "mergeCells");
    for (pugi::xml_node m = cells.first_child(); m;) {
        const pugi::xml_node next = m.next_sibling();
        const Xlsx::SCellRange r = Xlsx::ParseRangeRef(XlsxXml::Text(m.attribute("ref").value()));
        // Any merge touching target is removed, even one that also covers rows outside it.
        if (IsElement(m, "mergeCell") && r.IsValid() && r.Intersects(target))
            cells.remove_child(m);
        m = next;
    }
    const std::string name = XlsxXml::Prefix(cells) + "mergeCell";
    for (int row = target.first.row; row <= target.last.row; ++row) {
        const Xlsx::SCellRange r{{row, merge.first.col}, {row, merge.last.col}};
        cells.append_child(name.c_str()).append_attribute("ref") = Xlsx::FormatRangeRef(r).toLatin1().constData();
    }
    // The count attribute is recounted from the children rather than adjusted.
    int count = 0;
    for (pugi::xml_node m : cells.children())
        count += IsElement(m, "mergeCell") ? 1 : 0;
    if (!cells.attribute("count"))
        cells.append_attribute("count");
    cells.attribute("count").set_value(count);
}

// Conditional formats covering the source cell cover the target too. Those of newer
// spreadsheet versions sit in the extension list with their ranges in an element.
void CXlsxSheet::ExtendConditionalFormats(SCellPos source, const Xlsx::SCellRange& target)
{
    std::vector<pugi::xml_node> formats;
    const pugi::xml_node root = m_doc.document_element();
    for (pugi::xml_node n : root.children()) {
        if (IsElement(n, "conditionalFormatting"))
            formats.push_back(n);
    }
    for (pugi::xml_node ext : XlsxXml::Child(root, "extLst").children()) {
        for (pugi::xml_node n : XlsxXml::Child(ext, "conditionalFormattings").children()) {
            if (IsElement(n, "conditionalFormatting"))
                formats.push_back(n);
        }
    }
    for (pugi::xml_node cf : formats) {
        pugi::xml_attribute attr = cf.attribute("sqref");
        pugi::xml_node elem = attr ? pugi::xml_node() : XlsxXml::Child(cf, "sqref");
        // sqref is a space-separated list of ranges.
        const QString sqref = XlsxXml::Text(attr ? attr.value() : elem.text().get());
        bool covers = false;
        bool covered = false;
        // covers means some range holds the source cell; covered means one single range already
        // holds the whole target. Example: "B3" with source B3 and target B4:B5 becomes "B3
        // B4:B5", and a second call adds nothing.
        for (const QString& part : sqref.split(u' ', Qt::SkipEmptyParts)) {
            const Xlsx::SCellRange r = Xlsx::ParseRangeRef(part);
            covers = covers || (r.IsValid() && r.Contains(source));
            covered = covered || (r.IsValid() && r.Contains(target));
        }
        if (!covers || covered)
            continue;
        const QByteArray extended = (sqref + u' ' + Xlsx::FormatRangeRef(target)).toLatin1();
        if (attr)
            attr.set_value(extended.constData());
        else
            elem.text().set(extended.constData());
    }
}

void CXlsxSheet::RenameSheetReferences(const QString& oldName, const QString& newName)
{
    XlsxXml::RenameSheetInTree(m_doc, oldName, newName);
}

void CXlsxSheet::GoToStart()
{
    pugi::xml_node views = XlsxXml::Child(m_doc.document_element(), "sheetViews");
    for (pugi::xml_node view = views.first_child(); view; view = view.next_sibling()) {
        if (!IsElement(view, "sheetView"))
            continue;
        const bool frozen = bool(XlsxXml::Child(view, "pane"));
        // Without a pane, dropping topLeftCell scrolls the view back to the top left; a view with
        // a pane keeps its position.
        if (!frozen)
            view.remove_attribute("topLeftCell");
        bool any = false;
        for (pugi::xml_node sel = view.first_child(); sel; sel = sel.next_sibling()) {
            if (!IsElement(sel, "selection"))
                continue;
            any = true;
            // activeCellId indexes a range of sqref; with sqref reduced to A1 alone, it is
            // removed.
            sel.remove_attribute("activeCellId");
            for (const char* attr : {"activeCell", "sqref"}) {
                if (!sel.attribute(attr))
                    sel.append_attribute(attr);
                sel.attribute(attr).set_value("A1");
            }
        }
        // A view with neither a selection nor a pane gets one at A1, placed before extLst.
        if (!any && !frozen) {
            const std::string name = XlsxXml::Prefix(view) + "selection";
            pugi::xml_node ext = XlsxXml::Child(view, "extLst");
            pugi::xml_node sel = ext ? view.insert_child_before(name.c_str(), ext) : view.append_child(name.c_str());
            sel.append_attribute("activeCell") = "A1";
            sel.append_attribute("sqref") = "A1";
        }
    }
}
