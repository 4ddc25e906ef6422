#include "export/xlsxformula.h"

namespace Xlsx {

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that may form an unquoted sheet name or a function/name token.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\';
}

// "A1", "XFD1048576": letters then digits, as a cell address would read.
bool LooksLikeA1(const QString& s)
{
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

} // namespace

SCellPos ParseCellRef(const QString& ref)
{
    int i = 0;
    const int n = ref.size();
    if (i < n && ref[i] == u'$')
        ++i;
    int col = 0;
    int letters = 0;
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
    if (digits == 0 || i != n || row < 1 || row > MAX_ROW || col > MAX_COL)
        return {};
    return {row, col};
}

QString ColumnName(int col)
{
    QString name;
    while (col > 0) {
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
    const QString replacement = QuoteSheetName(newName);
    QString out;
    out.reserve(formula.size() + replacement.size());
    const int n = formula.size();
    int i = 0;
    while (i < n) {
        const QChar c = formula[i];
        if (c == u'"') {
            // String literal; "" is an escaped quote inside it.
            int j = i + 1;
            while (j < n) {
                if (formula[j] == u'"') {
                    if (j + 1 < n && formula[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out += QStringView(formula).mid(i, j - i);
            i = j;
            continue;
        }
        const bool afterBook = i > 0 && formula[i - 1] == u']';
        if (c == u'\'') {
            QString name;
            const int end = ReadQuoted(formula, i, &name);
            if (end < 0) {
                out += QStringView(formula).mid(i);
                break;
            }
            if (!afterBook && end < n && formula[end] == u'!'
                && name.compare(oldName, Qt::CaseInsensitive) == 0)
                out += replacement;
            else
                out += QStringView(formula).mid(i, end - i);
            i = end;
            continue;
        }
        if (IsNameChar(c) && (i == 0 || !IsNameChar(formula[i - 1]))) {
            int j = i;
            while (j < n && IsNameChar(formula[j]))
                ++j;
            const QStringView token = QStringView(formula).mid(i, j - i);
            if (!afterBook && j < n && formula[j] == u'!'
                && token.compare(oldName, Qt::CaseInsensitive) == 0)
                out += replacement;
            else
                out += token;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool ParseSheetCellRef(const QString& text, QString* sheet, SCellPos* pos)
{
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
        if (bang <= 0)
            return false;
        name = t.left(bang);
        for (QChar c : name) {
            if (!IsNameChar(c))
                return false;
        }
    }
    const SCellPos cell = ParseCellRef(t.mid(bang + 1));
    if (!cell.IsValid())
        return false;
    *sheet = name;
    *pos = cell;
    return true;
}

bool IsValidSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            return false;
    }
    return name.compare(QStringLiteral("History"), Qt::CaseInsensitive) != 0;
}

} // namespace Xlsx
