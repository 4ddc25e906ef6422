/*
 * Reads, writes and rewrites cell addresses and formula texts by scanning characters, without a
 * full formula parser. RenameSheetInFormula and ShiftFormula each walk the formula once: they copy
 * string literals, bracketed parts and quoted names as they are, and decide for each run of name
 * characters whether it is a sheet prefix, a function name or a reference. Both use the small
 * readers in the anonymous namespace. ReadQuoted and SkipString undo doubled quotes, ReadRefPart
 * and ParseRefToken turn "$AB$12" into numbers with fixed flags, and ShiftPart with FormatPart
 * write them back. Sheet names are quoted through QuoteSheetName whenever the unquoted text could
 * be misread.
 */
#include "export/xlsxformula.h"

#include <QStringList>

#include <algorithm>

namespace Xlsx {

namespace {

// ASCII only, so letters of other scripts never count as column letters.
bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// ASCII only; QChar::isDigit would also accept the digits of other scripts.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that may form an unquoted sheet name or a function/name token.
bool IsNameChar(QChar c)
{
    // Non-ASCII letters count here, so a sheet name in any script reads as one token.
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\';
}

// "A1", "XFD1048576": letters then digits, as a cell address would read.
bool LooksLikeA1(const QString& s)
{
    // Up to three letters followed by at least one digit: "AB12" is true, while "Sheet1" (five
    // letters) and "AB" (no digits) are false. The digits are not range-checked, so "ZZZ99999999"
    // counts too.
    int i = 0;
    while (i < s.size() && IsAsciiLetter(s[i]))
        ++i;
    if (i == 0 || i > 3 || i == s.size())
        return false;
    for (int k = i; k < s.size(); ++k) {
        if (!IsDigit(s[k]))
            return false;
    }
    return true;
}

// "R", "C", "R1C1", "RC2": what the R1C1 notation could read as a reference.
bool LooksLikeR1C1(const QString& s)
{
    // Upper-cased first, so "rc" counts. An optional R with digits, then an optional C with
    // digits, must use up the whole text: "R2C3", "R" and "C12" are true. "RX" stops at X and is
    // false, and the empty text fails on i > 0.
    const QString u = s.toUpper();
    int i = 0;
    if (i < u.size() && u[i] == u'R') {
        ++i;
        while (i < u.size() && IsDigit(u[i]))
            ++i;
    }
    if (i < u.size() && u[i] == u'C') {
        ++i;
        while (i < u.size() && IsDigit(u[i]))
            ++i;
    }
    return i > 0 && i == u.size();
}

// Reads a quoted sheet name starting at text[pos] == '\''; returns the index after the
// closing quote and the unescaped name, or -1 when the quote is not closed.
int ReadQuoted(const QString& text, int pos, QString* name)
{
    // Two quotes in a row stand for one quote in the name: for 'O''Neil'!A1 the name is O'Neil and
    // the returned index points at "!".
    name->clear();
    int i = pos + 1;
    while (i < text.size()) {
        if (text[i] == u'\'') {
            if (i + 1 < text.size() && text[i + 1] == u'\'') {
                name->append(u'\'');
                i += 2;
                continue;
            }
            return i + 1;
        }
        name->append(text[i]);
        ++i;
    }
    return -1;
}

// Characters of a reference or name token, "$" markers included.
bool IsRefChar(QChar c)
{
    return IsNameChar(c) || c == u'$';
}

// Index after a bracketed part ("[1]", "Table1[[#This Row],[Col]]") starting at text[pos] == '['.
int SkipBrackets(const QString& text, int pos)
{
    // depth tracks nesting, so "[[#This Row],[Col]]" ends only at its outer "]". An unclosed
    // bracket runs to the end of the text.
    int depth = 0;
    int i = pos;
    for (; i < text.size(); ++i) {
        if (text[i] == u'[')
            ++depth;
        else if (text[i] == u']' && --depth == 0)
            return i + 1;
    }
    return i;
}

// Index after a string literal starting at text[pos] == '"'; "" is a quote inside it.
int SkipString(const QString& text, int pos)
{
    // An unclosed literal runs to the end, giving text.size().
    int j = pos + 1;
    while (j < text.size()) {
        if (text[j] == u'"') {
            if (j + 1 < text.size() && text[j + 1] == u'"') {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return j;
}

// A column ("$AB") or row ("$12") part of a reference: its number and whether it is fixed.
struct SRefPart
{
    int number = 0;
    bool fixed = false;
};

// Reads "[$]letters" (column) or "[$]digits" (row) from text at i; false when absent.
bool ReadRefPart(QStringView text, int* i, bool letters, SRefPart* part)
{
    // Example: "$AB" read as letters is fixed with number 1*26+2=28. "XFD" gives
    // 24*676+6*26+4=16384, the last column.
    part->fixed = *i < text.size() && text[*i] == u'$';
    int k = *i + (part->fixed ? 1 : 0);
    const int start = k;
    qint64 value = 0;
    // The loop stops after 8 characters, so 8 digits (at most 99999999) always fit in value. More
    // than 3 letters fails below.
    while (k < text.size() && (letters ? IsAsciiLetter(text[k]) : IsDigit(text[k])) && k - start < 8) {
        value = letters ? value * 26 + (text[k].toUpper().unicode() - u'A' + 1) : value * 10 + (text[k].unicode() - u'0');
        ++k;
    }
    // Reading nothing fails too, whether the text holds only "$" or no matching character. *i
    // moves only on success.
    if (k == start || (letters && k - start > 3))
        return false;
    part->number = int(value);
    *i = k;
    return true;
}

// One column or row part moved by delta; false when it leaves the sheet.
bool ShiftPart(SRefPart* part, int delta, int limit)
{
    // The range check also covers fixed parts, but parsed parts are already in range, so only
    // moved parts can fail. Example: row 1 moved by -1 becomes 0, and the reference turns into
    // #REF!.
    if (!part->fixed)
        part->number += delta;
    return part->number >= 1 && part->number <= limit;
}

QString FormatPart(const SRefPart& part, bool letters)
{
    return (part.fixed ? QStringLiteral("$") : QString()) + (letters ? ColumnName(part.number) : QString::number(part.number));
}

// A token that is wholly a column part ("$A"), a row part ("12") or a cell ("A$1").
enum ERefKind
{
    REF_NONE,
    REF_COLUMN,
    REF_ROW,
    REF_CELL,
};

// Letters are tried first: "A$1" reads column A and then row 1, and "$A" alone is a column. When
// no letters start the token, it is retried as digits only, so "12" is a row. Any leftover, as in
// "1.5" or "A1B", gives REF_NONE. A three-letter word such as "SUM" reads as a column within
// MAX_COL.
ERefKind ParseRefToken(QStringView token, SRefPart* col, SRefPart* row)
{
    int i = 0;
    if (ReadRefPart(token, &i, true, col)) {
        if (i == token.size())
            return col->number <= MAX_COL ? REF_COLUMN : REF_NONE;
        if (ReadRefPart(token, &i, false, row) && i == token.size() && col->number <= MAX_COL && row->number >= 1
            && row->number <= MAX_ROW)
            return REF_CELL;
        return REF_NONE;
    }
    i = 0;
    if (ReadRefPart(token, &i, false, row) && i == token.size() && row->number >= 1 && row->number <= MAX_ROW)
        return REF_ROW;
    return REF_NONE;
}

// Sheet part of a reference to one sheet or a span of sheets ("A:B"), quoted when any
// of the names needs it.
QString FormatSheetSpan(const QStringList& names)
{
    // A span stays unquoted only when every name does. Otherwise the whole span is quoted as one:
    // {"A", "B c"} gives 'A:B c', not A:'B c'.
    bool plain = true;
    for (const QString& name : names)
        plain = plain && QuoteSheetName(name) == name;
    if (plain)
        return names.join(u':');
    QString joined = names.join(u':');
    joined.replace(u'\'', QStringLiteral("''"));
    return u'\'' + joined + u'\'';
}

// The names of a sheet span with oldName replaced; false when none of them is oldName.
bool RenameInSpan(QStringList* names, const QString& oldName, const QString& newName)
{
    // Every matching name is replaced, so both ends of 'Data:Data' change.
    bool any = false;
    for (QString& name : *names) {
        if (name.compare(oldName, Qt::CaseInsensitive) == 0) {
            name = newName;
            any = true;
        }
    }
    return any;
}

} // namespace

SCellPos ParseCellRef(const QString& ref)
{
    int i = 0;
    const int n = ref.size();
    if (i < n && ref[i] == u'$')
        ++i;
    int col = 0;
    int letters = 0;
    // The loop stops at a fourth letter so that the check below rejects it. "$AB$12" gives column
    // 1*26+2=28 and row 12.
    while (i < n && IsAsciiLetter(ref[i]) && letters < 4) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0 || letters > 3)
        return {};
    if (i < n && ref[i] == u'$')
        ++i;
    int row = 0;
    int digits = 0;
    while (i < n && IsDigit(ref[i]) && digits < 8) {
        row = row * 10 + (ref[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    // i != n rejects trailing text. With the 8-digit cap, "A123456789" stops after 8 digits and
    // fails here.
    if (digits == 0 || i != n || row < 1 || row > MAX_ROW || col > MAX_COL)
        return {};
    return {row, col};
}

QString ColumnName(int col)
{
    QString name;
    while (col > 0) {
        // Bijective base 26: subtracting 1 first makes 26 "Z" and 27 "AA". Example, 28: rem 1
        // gives "B" and col becomes 1; then rem 0 prepends "A", giving "AB". A column of 0 or less
        // gives empty text.
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

QString FormatCellRef(SCellPos pos)
{
    return ColumnName(pos.col) + QString::number(pos.row);
}

QString QuoteSheetName(const QString& name)
{
    // A name starting with a digit or "." is quoted, as is one holding a space, "-" or any other
    // non-name character. "Sheet1" stays plain; "AB12", "R1C1" and "9x" are quoted. "O'Neil"
    // becomes 'O''Neil'.
    bool plain = !name.isEmpty() && !IsDigit(name[0]) && name[0] != u'.';
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.'))
            plain = false;
    }
    if (plain && (LooksLikeA1(name) || LooksLikeR1C1(name)))
        plain = false;
    if (plain)
        return name;
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString RenameSheetInFormula(const QString& formula, const QString& oldName, const QString& newName)
{
    QString out;
    out.reserve(formula.size() + newName.size());
    const int n = formula.size();
    int i = 0;
    while (i < n) {
        const QChar c = formula[i];
        // String literals are copied whole, so sheet-like text inside "..." is never renamed.
        if (c == u'"') {
            const int j = SkipString(formula, i);
            out += QStringView(formula).mid(i, j - i);
            i = j;
            continue;
        }
        // A name right after "]" belongs to another workbook ("[1]Data!A1") and is left alone.
        const bool afterBook = i > 0 && formula[i - 1] == u']';
        if (c == u'\'') {
            QString name;
            const int end = ReadQuoted(formula, i, &name);
            // An unclosed quote copies the rest of the formula unchanged.
            if (end < 0) {
                out += QStringView(formula).mid(i);
                break;
            }
            // 'First:Last'!A1 spans sheets; a sheet name cannot hold ":".
            QStringList names = name.split(u':');
            // Only a quoted name directly followed by "!" is a sheet prefix. A quoted text that
            // splits into more than two names is kept as it is.
            if (!afterBook && end < n && formula[end] == u'!' && names.size() <= 2 && RenameInSpan(&names, oldName, newName))
                out += FormatSheetSpan(names);
            else
                out += QStringView(formula).mid(i, end - i);
            i = end;
            continue;
        }
        // Only the start of a run of name characters begins a token; the inner characters of "SUM"
        // or "Sheet1" are never looked at alone.
        if (IsNameChar(c) && (i == 0 || !IsNameChar(formula[i - 1]))) {
            int j = i;
            while (j < n && IsNameChar(formula[j]))
                ++j;
            QStringList names{formula.mid(i, j - i)};
            // First:Last!A1 spans sheets.
            if (j < n && formula[j] == u':') {
                // "Jan:Mar!A1" yields the names {"Jan","Mar"}. In "A1:B2" no "!" follows B2, so j
                // stays at the colon and only A1 is the token.
                int k = j + 1;
                while (k < n && IsNameChar(formula[k]))
                    ++k;
                if (k > j + 1 && k < n && formula[k] == u'!') {
                    names << formula.mid(j + 1, k - j - 1);
                    j = k;
                }
            }
            // Example, renaming Data to "My data": "Data!A1+'Data'!B2" becomes "'My data'!A1+'My
            // data'!B2". A plain "Data" not followed by "!" stays.
            if (!afterBook && j < n && formula[j] == u'!' && RenameInSpan(&names, oldName, newName))
                out += FormatSheetSpan(names);
            else
                out += QStringView(formula).mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString ShiftFormula(const QString& formula, int dRow, int dCol)
{
    static const QString kRefError = QStringLiteral("#REF!");
    QString out;
    out.reserve(formula.size() + 8);
    const int n = formula.size();
    int i = 0;
    while (i < n) {
        const QChar c = formula[i];
        // String literals, bracketed parts (workbook indexes, table references) and quoted sheet
        // names are copied unchanged, so nothing inside them is shifted.
        if (c == u'"' || c == u'[' || c == u'\'') {
            QString ignored;
            int j = c == u'"' ? SkipString(formula, i) : c == u'[' ? SkipBrackets(formula, i) : ReadQuoted(formula, i, &ignored);
            if (j < 0)
                j = n;
            out += QStringView(formula).mid(i, j - i);
            i = j;
            continue;
        }
        // Only the first character of a run of reference characters starts a token.
        if (!IsRefChar(c) || (i > 0 && IsRefChar(formula[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        int j = i;
        while (j < n && IsRefChar(formula[j]))
            ++j;
        const QStringView token = QStringView(formula).mid(i, j - i);
        const QChar next = j < n ? formula[j] : QChar();
        SRefPart col;
        SRefPart row;
        // A token before "(" is a function name and one before "!" is a sheet name. Neither is
        // shifted, even when it reads like a reference, as in "LOG10(" or "AB1!".
        const ERefKind kind = next == u'(' || next == u'!' ? REF_NONE : ParseRefToken(token, &col, &row);
        // Example, dRow=1 and dCol=1: "A1+$B$2" becomes "B2+$B$2". With dRow=-1, "A1" becomes
        // "#REF!".
        if (kind == REF_CELL) {
            const bool ok = ShiftPart(&col, dCol, MAX_COL) && ShiftPart(&row, dRow, MAX_ROW);
            out += ok ? FormatPart(col, true) + FormatPart(row, false) : kRefError;
            i = j;
            continue;
        }
        // A lone column or row token is only a reference when a token of the same kind follows
        // ":". Otherwise it is copied, so a number constant "12" or a word like "SUM" stays.
        if ((kind == REF_COLUMN || kind == REF_ROW) && next == u':') {
            // Whole columns ("A:C") or whole rows ("2:5").
            int k = j + 1;
            while (k < n && IsRefChar(formula[k]))
                ++k;
            SRefPart col2;
            SRefPart row2;
            // "A:C" with dCol=2 becomes "C:E", and "2:5" with dRow=1 becomes "3:6". "A:5" mixes
            // kinds and is copied. When either end leaves the sheet, the whole range becomes
            // #REF!.
            if (ParseRefToken(QStringView(formula).mid(j + 1, k - j - 1), &col2, &row2) == kind) {
                const bool letters = kind == REF_COLUMN;
                SRefPart& a = letters ? col : row;
                SRefPart& b = letters ? col2 : row2;
                const int delta = letters ? dCol : dRow;
                const int limit = letters ? MAX_COL : MAX_ROW;
                const bool ok = ShiftPart(&a, delta, limit) && ShiftPart(&b, delta, limit);
                out += ok ? FormatPart(a, letters) + u':' + FormatPart(b, letters) : kRefError;
                i = k;
                continue;
            }
        }
        // In "Sheet1!A1", "Sheet1" is copied here, and then "A1" is shifted as a token of its own.
        out += token;
        i = j;
    }
    return out;
}

SCellRange ParseRangeRef(const QString& ref)
{
    // Only the first ":" splits, so in "A1:B2:C3" the second half fails to parse.
    const int colon = int(ref.indexOf(u':'));
    const SCellPos a = ParseCellRef(colon < 0 ? ref : ref.left(colon));
    const SCellPos b = colon < 0 ? a : ParseCellRef(ref.mid(colon + 1));
    if (!a.IsValid() || !b.IsValid())
        return {};
    // The corners are reordered, so "B5:A2" gives first (2,1) and last (5,2). A single cell gives
    // a one-cell range.
    return {{std::min(a.row, b.row), std::min(a.col, b.col)}, {std::max(a.row, b.row), std::max(a.col, b.col)}};
}

QString FormatRangeRef(const SCellRange& range)
{
    if (range.first.row == range.last.row && range.first.col == range.last.col)
        return FormatCellRef(range.first);
    return FormatCellRef(range.first) + u':' + FormatCellRef(range.last);
}

bool ParseSheetCellRef(const QString& text, QString* sheet, SCellPos* pos)
{
    // Surrounding whitespace is ignored. A quoted name is unescaped ("'It''s'!A1" gives It's); an
    // unquoted one must consist of name characters only.
    const QString t = text.trimmed();
    int bang = -1;
    QString name;
    if (t.startsWith(u'\'')) {
        const int end = ReadQuoted(t, 0, &name);
        if (end < 0 || end >= t.size() || t[end] != u'!')
            return false;
        bang = end;
    } else {
        bang = int(t.indexOf(u'!'));
        // bang 0 means an empty name and -1 means no "!" at all.
        if (bang <= 0)
            return false;
        name = t.left(bang);
        for (QChar c : name) {
            if (!IsNameChar(c))
                return false;
        }
    }
    // The text after "!" must be exactly one cell, so "Sheet1!$A$1:$B$2" fails.
    const SCellPos cell = ParseCellRef(t.mid(bang + 1));
    if (!cell.IsValid())
        return false;
    *sheet = name;
    *pos = cell;
    return true;
}

bool IsValidSheetName(const QString& name)
{
    // At most 31 characters; a leading or trailing quote is refused.
    if (name.isEmpty() || name.size() > 31)
        return false;
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            return false;
    }
    // "History" is refused in any letter case.
    return name.compare(QStringLiteral("History"), Qt::CaseInsensitive) != 0;
}

} // namespace Xlsx
