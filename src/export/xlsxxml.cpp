/*
 * Prepares the XML parts of a workbook for editing with pugixml and writes them back. ToUtf8 turns
 * a part into UTF-8 first. Parse then refuses any part whose rough count of elements and
 * attributes passes MAX_NODES, before a tree is built. Save writes the edited tree raw into a
 * QByteArray. LocalName, Prefix and Child match elements whatever namespace prefix they carry, and
 * DropFormulaResults and RenameSheetInTree walk a parsed tree with them and report whether they
 * changed it.
 */
#include "export/xlsxxml.h"

#include "export/xlsxformula.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>
#include <string>

namespace XlsxXml {

namespace {

// A pugixml output sink that appends each chunk the serializer emits to one QByteArray, so Save
// needs no file or stream.
struct ByteArrayWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

// Elements and attributes, counted from the markup without parsing: every "<" that is
// not an end tag, comment or declaration opens an element, every "=" may be an attribute.
qint64 CountNodes(const QByteArray& xml)
{
    qint64 count = 0;
    const char* p = xml.constData();
    const char* end = p + xml.size();
    // Example: <c r="A1"><v>1</v></c> counts 3: the opening c, the r attribute and the opening v,
    // with both end tags skipped. An = inside text also counts, so the figure can overstate.
    for (; p < end; ++p) {
        if (*p == '=')
            ++count;
        else if (*p == '<' && p + 1 < end && p[1] != '/' && p[1] != '?' && p[1] != '!')
            ++count;
    }
    return count;
}

QString DeclaredEncoding(const QByteArray& xml)
{
    // Looks only at a declaration at the very start of the first 256 bytes, read as Latin-1 so
    // that every byte maps to one character. The lazy [^>]*? stops at the first encoding attribute
    // inside the declaration.
    static const QRegularExpression kDecl(QStringLiteral("^<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = kDecl.match(QString::fromLatin1(xml.left(256)));
    // Empty when there is no declaration or it names no encoding; ToUtf8 takes that as UTF-8.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

bool Parse(pugi::xml_document& doc, const QByteArray& xml, const QString& partName, QString* error)
{
    // The cheap count comes first, so an oversized part never reaches pugixml and never allocates
    // a tree.
    if (CountNodes(xml) > MAX_NODES) {
        *error = QStringLiteral("Часть \"%1\" книги содержит больше %2 элементов: такой шаблон слишком велик для обработки.")
                     .arg(partName)
                     .arg(MAX_NODES);
        return false;
    }
    // encoding_auto lets pugixml detect the encoding from a byte order mark or declaration.
    // PARSE_FLAGS keep whitespace-only text and the declaration node.
    const pugi::xml_parse_result res = doc.load_buffer(xml.constData(), size_t(xml.size()), PARSE_FLAGS, pugi::encoding_auto);
    if (!res) {
        *error = QStringLiteral("Часть \"%1\" книги повреждена: %2 (смещение %3).")
                     .arg(partName, QString::fromUtf8(res.description()))
                     .arg(qlonglong(res.offset));
        return false;
    }
    // A document of only a declaration, comments or whitespace parses without error but has no
    // root element.
    if (!doc.document_element()) {
        *error = QStringLiteral("Часть \"%1\" книги пуста.").arg(partName);
        return false;
    }
    return true;
}

QByteArray Save(const pugi::xml_document& doc)
{
    ByteArrayWriter writer;
    // format_raw writes no indentation or newlines. format_no_declaration stops pugixml from
    // adding a declaration of its own, while a declaration node kept by PARSE_FLAGS is still
    // written.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}

bool ToUtf8(const QByteArray& xml, QByteArray* out, QString* encoding)
{
    QByteArray body = xml;
    QByteArray name;
    // With a UTF-8 byte order mark the part is returned unchanged, mark and declaration included.
    if (xml.startsWith("\xEF\xBB\xBF")) {
        *out = xml;
        return true;
    }
    // UTF-32 marks are tested before UTF-16 ones because the UTF-32LE mark begins with the
    // UTF-16LE mark. The mark is cut off the body so the decoder never sees it.
    if (xml.startsWith(QByteArray("\xFF\xFE\0\0", 4)) || xml.startsWith(QByteArray("\0\0\xFE\xFF", 4))) {
        name = xml.startsWith("\xFF") ? "UTF-32LE" : "UTF-32BE";
        body = xml.mid(4);
    } else if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) {
        name = xml.startsWith("\xFF") ? "UTF-16LE" : "UTF-16BE";
        body = xml.mid(2);
    } else if (xml.startsWith(QByteArray("<\0?\0", 4))) {
        name = "UTF-16LE";
    } else if (xml.startsWith(QByteArray("\0<\0?", 4))) {
        name = "UTF-16BE";
    } else {
        const QString declared = DeclaredEncoding(xml);
        const QString lower = declared.toLower();
        // No declared encoding, UTF-8 or ASCII: the bytes are already UTF-8 and go out as they
        // are.
        if (declared.isEmpty() || lower == QLatin1String("utf-8") || lower == QLatin1String("utf8")
            || lower == QLatin1String("us-ascii") || lower == QLatin1String("ascii")) {
            *out = xml;
            return true;
        }
        // A declaration of UTF-16 over bytes without a zero in them was written by a tool
        // that forgot to change it: the bytes are what counts.
        name = lower.startsWith(QLatin1String("utf-16")) || lower.startsWith(QLatin1String("utf-32")) ? QByteArray("UTF-8")
                                                                                                        : declared.toLatin1();
    }
    // name comes from the mark or the declaration. For an encoding Qt does not know, only that
    // name is reported through encoding, and out is left untouched.
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        *encoding = QString::fromLatin1(name);
        return false;
    }
    QString text = decoder(body);
    // Bytes that are invalid in the named encoding are reported the same way.
    if (decoder.hasError()) {
        *encoding = QString::fromLatin1(name);
        return false;
    }
    // A mark that survived decoding is dropped so that the declaration pattern below can match at
    // the start.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The declaration keeps everything but the encoding it no longer has.
    static const QRegularExpression kEncoding(QStringLiteral("^(<\\?xml[^>]*?\\sencoding\\s*=\\s*[\"'])[^\"']*"));
    // Example: <?xml version="1.0" encoding="windows-1251"?> becomes <?xml version="1.0"
    // encoding="UTF-8"?>. Text with no declaration at its start is left as it is.
    text.replace(kEncoding, QStringLiteral("\\1UTF-8"));
    *out = text.toUtf8();
    return true;
}

// Points into the node's own name, so a name with no colon comes back whole.
const char* LocalName(pugi::xml_node node)
{
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

std::string Prefix(pugi::xml_node node)
{
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    // The length colon - name + 1 keeps the colon: for "x:row" it is 2, giving "x:".
    return colon ? std::string(name, size_t(colon - name + 1)) : std::string();
}

pugi::xml_node Child(pugi::xml_node parent, const char* localName)
{
    // Searches only direct children and skips text and other non-element nodes.
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(LocalName(n), localName) == 0)
            return n;
    }
    return {};
}

bool DropFormulaResults(pugi::xml_document& sheet)
{
    bool changed = false;
    // A sheet without sheetData gives a null node, and the loops below then do nothing.
    const pugi::xml_node data = Child(sheet.document_element(), "sheetData");
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            // Cells without a formula keep their stored value and type.
            if (!Child(cell, "f"))
                continue;
            // The type names the kind of the cached result and goes with it.
            changed = cell.remove_attribute("t") || changed;
            // Child is asked again after each removal because a removed node no longer leads to
            // its sibling; every v child goes, not only the first.
            for (pugi::xml_node v = Child(cell, "v"); v; v = Child(cell, "v")) {
                cell.remove_child(v);
                changed = true;
            }
        }
    }
    return changed;
}

bool RenameSheetInTree(pugi::xml_document& doc, const QString& oldName, const QString& newName)
{
    bool changed = false;
    // Visits the root and every node below it in document order.
    for (pugi::xml_node n = doc.document_element(); n;) {
        if (n.type() == pugi::node_element) {
            const char* local = LocalName(n);
            // Each of these elements holds a formula as its text.
            if (std::strcmp(local, "f") == 0 || std::strcmp(local, "formula") == 0
                || std::strcmp(local, "formula1") == 0 || std::strcmp(local, "formula2") == 0
                || std::strcmp(local, "definedName") == 0) {
                const QString formula = QString::fromUtf8(n.text().get());
                const QString renamed = Xlsx::RenameSheetInFormula(formula, oldName, newName);
                // The text is rewritten only when the formula actually changed, so changed reports
                // real edits only.
                if (renamed != formula) {
                    n.text().set(renamed.toUtf8().constData());
                    changed = true;
                }
            } else if (std::strcmp(local, "worksheetSource") == 0) {
                pugi::xml_attribute sheet = n.attribute("sheet");
                // The pivot source names the sheet in a plain attribute, compared without regard
                // to case, and a match is replaced whole.
                if (sheet && QString::fromUtf8(sheet.value()).compare(oldName, Qt::CaseInsensitive) == 0) {
                    sheet.set_value(newName.toUtf8().constData());
                    changed = true;
                }
            }
        }
        // Depth-first walk without recursion: huge parts must not exhaust the stack.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Past the root, the climb reaches
        // the document node and then a null node, which ends the walk.
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return changed;
}

} // namespace XlsxXml
