/*
 * Reads the "list.txt" of a template folder into per-model report lists. LoadTemplateList reads
 * the file with a size limit. DecodeTemplateListText picks the text encoding by byte-order mark,
 * then by whether the bytes are valid UTF-8, otherwise falling back to Windows-1251.
 * ParseTemplateList files each valid line under the model type of its family name.
 * CExportTemplateList keeps one list per type 1..7 and answers an unknown type with an empty list.
 */
#include "export/reportlist.h"

#include "export/fileio.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Windows-1251 code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

QString DecodeCp1251(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Bytes below 0x80 map to themselves, 0x80..0xBF go through the table, and from 0xC0 the
    // mapping is linear: 0xC5 becomes U+0415.
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += QChar(b);
        else if (b < 0xC0)
            out += QChar(kCp1251High[b - 0x80]);
        else
            out += QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return out;
}

// The families in model type order 1..7.
const char* const kFamilies[] = {"RZK-04M", "RZK-05M", "RZK-04M-32", "RZK-05M-32", "RZK-17M-32", "RZK-04P", "RZK-04M-36"};

} // namespace

const CArrayEx<_EXPORT_TEMPLATE_EXCEL>& CExportTemplateList::ForType(int type_dev) const
{
    // Any type outside 1..7 gets slot 0, which Add never fills, so it is always empty.
    return m_lists[type_dev >= 1 && type_dev <= 7 ? type_dev : 0];
}

void CExportTemplateList::Add(int type_dev, const _EXPORT_TEMPLATE_EXCEL& rec)
{
    if (type_dev >= 1 && type_dev <= 7)
        m_lists[type_dev].push_back(rec);
}

bool CExportTemplateList::IsEmpty() const
{
    for (const auto& list : m_lists) {
        if (!list.empty())
            return false;
    }
    return true;
}

int ExportFamilyToDevType(const QString& family)
{
    // The comparison ignores case: "rzk-04m" gives 1. Unknown names give 0.
    const QString upper = family.toUpper();
    for (int i = 0; i < 7; ++i) {
        if (upper == QLatin1String(kFamilies[i]))
            return i + 1;
    }
    return 0;
}

QString DecodeTemplateListText(const QByteArray& bytes)
{
    // Byte-order marks are checked first and stripped before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Windows-1251 Cyrillic text is rarely valid UTF-8, so a strict UTF-8 error is taken as the
    // sign to fall back.
    if (!utf8.hasError())
        return text;
    return DecodeCp1251(bytes);
}

CExportTemplateList ParseTemplateList(const QString& text)
{
    CExportTemplateList list;
    // Files come from Windows (CR LF) as well as from elsewhere (LF).
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
    // Lines may end in CR LF, LF or CR.
    for (const QString& raw : text.split(kLineBreak)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u'|');
        // Lines with fewer than five "|" fields are skipped; any fields after the fifth are
        // ignored.
        if (fields.size() < 5)
            continue;
        bool complete = true;
        for (int i = 0; i < 5; ++i) {
            fields[i] = fields[i].trimmed();
            complete = complete && !fields[i].isEmpty();
        }
        const int type_dev = ExportFamilyToDevType(fields[0]);
        // A line is dropped when any of its first five fields is blank after trimming or its
        // family is unknown.
        if (!complete || type_dev == 0)
            continue;
        list.Add(type_dev, {fields[1], fields[2], fields[3], fields[4]});
    }
    return list;
}

CExportTemplateList LoadTemplateList(const QString& templateDir)
{
    // A list is a few lines; anything huge is not one. Only a regular file is read: a FIFO
    // of that name would block the dialog for good.
    QByteArray bytes;
    QString reason;
    // An empty folder name or an unreadable, oversized or non-regular file gives an empty list,
    // and the reason is dropped.
    if (templateDir.isEmpty()
        || !ExportFile::ReadRegularFile(QDir(templateDir).filePath(QStringLiteral("list.txt")), 4 * 1024 * 1024, &bytes, &reason))
        return {};
    return ParseTemplateList(DecodeTemplateListText(bytes));
}

QString TemplateFileName(const _EXPORT_TEMPLATE_EXCEL& rec)
{
    // The extension may be stored with or without its dot: "report" with "xlsx" or ".xlsx" gives
    // "report.xlsx".
    return rec.name_tmpl + (rec.ext_tmpl.startsWith(u'.') ? QString() : QStringLiteral(".")) + rec.ext_tmpl;
}
