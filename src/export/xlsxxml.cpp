#include "export/xlsxxml.h"

#include "export/xlsxformula.h"

#include <cstring>
#include <string>

namespace XlsxXml {

namespace {

struct ByteArrayWriter : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

} // namespace

bool Parse(pugi::xml_document& doc, const QByteArray& xml, const QString& partName, QString* error)
{
    const pugi::xml_parse_result res = doc.load_buffer(xml.constData(), size_t(xml.size()), PARSE_FLAGS, pugi::encoding_auto);
    if (!res) {
        *error = QStringLiteral("Часть \"%1\" книги повреждена: %2 (смещение %3).")
                     .arg(partName, QString::fromUtf8(res.description()))
                     .arg(qlonglong(res.offset));
        return false;
    }
    if (!doc.document_element()) {
        *error = QStringLiteral("Часть \"%1\" книги пуста.").arg(partName);
        return false;
    }
    return true;
}

QByteArray Save(const pugi::xml_document& doc)
{
    ByteArrayWriter writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}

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
    return colon ? std::string(name, size_t(colon - name + 1)) : std::string();
}

pugi::xml_node Child(pugi::xml_node parent, const char* localName)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(LocalName(n), localName) == 0)
            return n;
    }
    return {};
}

bool RenameSheetInTree(pugi::xml_document& doc, const QString& oldName, const QString& newName)
{
    bool changed = false;
    for (pugi::xml_node n = doc.document_element(); n;) {
        if (n.type() == pugi::node_element) {
            const char* local = LocalName(n);
            if (std::strcmp(local, "f") == 0 || std::strcmp(local, "formula") == 0
                || std::strcmp(local, "formula1") == 0 || std::strcmp(local, "formula2") == 0
                || std::strcmp(local, "definedName") == 0) {
                const QString formula = QString::fromUtf8(n.text().get());
                const QString renamed = Xlsx::RenameSheetInFormula(formula, oldName, newName);
                if (renamed != formula) {
                    n.text().set(renamed.toUtf8().constData());
                    changed = true;
                }
            } else if (std::strcmp(local, "worksheetSource") == 0) {
                pugi::xml_attribute sheet = n.attribute("sheet");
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
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return changed;
}

} // namespace XlsxXml
