/*
 * Opens an OOXML workbook from a file or a buffer, finds the workbook part and its first worksheet
 * through the package relationships, and hands that worksheet to a CXlsxSheet for editing.
 * OpenBuffer runs these steps in order: it rejects compound files, loads the package, converts
 * every XML-like part to UTF-8, then calls Load. Load parses the content types and the root and
 * workbook relationships, and strips cached formula results from the other worksheets. The parsed
 * trees m_contentTypes, m_workbook and m_workbookRels stay in memory and go back into m_package
 * only in SaveToBuffer, after PrepareWorkbookForSave removes calculation-chain and macro parts and
 * forces recalculation. Failures return false or an empty buffer, with the text left in m_error.
 */
#include "export/xlsxworkbook.h"

#include "export/fileio.h"
#include "export/xlsxxml.h"

#include <QDir>

#include <cerrno>
#include <cstring>

using XlsxXml::Child;
using XlsxXml::LocalName;

namespace {

const char* const kSheetMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char* const kVbaProjectType = "application/vnd.ms-office.vbaProject";
const QByteArray kOleSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");
// "EncryptedPackage" as a compound file's directory spells a stream name (UTF-16LE).
const QByteArray kEncryptedPackageStream = QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

// Builds the relationships part of a part by putting "_rels/" before its file name and ".rels"
// after it, so "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name without a slash gets
// slash -1, so "_rels/" is prefixed to the whole name.
QString RelsPartOf(const QString& part)
{
    const int slash = int(part.lastIndexOf(u'/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Relationship types are full URIs, so matching only their tail, such as "/worksheet", accepts
// them whatever comes before it; the n >= m test keeps s + n - m inside the string.
bool EndsWith(const char* s, const char* suffix)
{
    const size_t n = std::strlen(s);
    const size_t m = std::strlen(suffix);
    return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// Only element nodes match, so text, comments and declarations are skipped; the name is compared
// through LocalName rather than as the raw tag.
bool IsElement(pugi::xml_node n, const char* localName)
{
    return n.type() == pugi::node_element && std::strcmp(LocalName(n), localName) == 0;
}

} // namespace

bool CXlsxWorkbook::Open(const QString& path)
{
    m_error.clear();
    QByteArray data;
    QString reason;
    int err = 0;
    // The read is capped at CXlsxPackage::MAX_TOTAL_SIZE; EFBIG selects the too-large message, and
    // any other failure reports the reason the reader gave.
    if (!ExportFile::ReadRegularFile(path, CXlsxPackage::MAX_TOTAL_SIZE, &data, &reason, &err)) {
        m_error = err == EFBIG ? QStringLiteral("Файл шаблона \"%1\" слишком велик.").arg(QDir::toNativeSeparators(path))
                               : QStringLiteral("Не удалось открыть файл шаблона \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return OpenBuffer(data);
}

bool CXlsxWorkbook::OpenBuffer(const QByteArray& data)
{
    m_error.clear();
    // Dropping the old sheet first means a failed open leaves no sheet, so SaveToBuffer refuses to
    // save and FirstSheet must not be called.
    m_sheet.reset();
    // A file with the compound-file signature cannot be a zip package. The raw bytes are only
    // searched for the stream name, not parsed as a directory.
    if (data.startsWith(kOleSignature)) {
        // Excel keeps a workbook with a password as an encrypted package inside a compound
        // file, the container of the old format.
        if (data.contains(kEncryptedPackageStream)) {
            m_error = QStringLiteral("Шаблон защищён паролем (книга зашифрована), поэтому его нельзя открыть.\n"
                                     "Снимите пароль с шаблона в Excel и сохраните его заново.");
        } else {
            m_error = QStringLiteral("Шаблон сохранён в старом формате Excel 97-2003 (.xls), который не поддерживается.\n"
                                     "Сохраните шаблон в формате книги Excel (.xlsx) и укажите его в list.txt.");
        }
        return false;
    }
    if (!m_package.LoadBuffer(data)) {
        m_error = m_package.GetErrorText();
        return false;
    }
    // Load runs only after every part was converted, so each later parse sees UTF-8 data.
    return ConvertPartsToUtf8() && Load();
}

// Every XML part is kept as UTF-8 from here on, so whatever is written back matches its
// declaration.
bool CXlsxWorkbook::ConvertPartsToUtf8()
{
    // Parts ending in .xml, .rels or .vml, in any letter case, are converted; all other parts pass
    // untouched, and a part is written back only when conversion changed its bytes.
    for (const QString& part : m_package.PartNames()) {
        const QString lower = part.toLower();
        if (!lower.endsWith(QStringLiteral(".xml")) && !lower.endsWith(QStringLiteral(".rels")) && !lower.endsWith(QStringLiteral(".vml")))
            continue;
        const QByteArray data = m_package.GetPart(part);
        QByteArray utf8;
        QString encoding;
        if (!XlsxXml::ToUtf8(data, &utf8, &encoding)) {
            m_error = QStringLiteral("Часть \"%1\" книги записана в кодировке \"%2\", которую программа не может прочитать.").arg(part, encoding);
            return false;
        }
        if (utf8 != data)
            m_package.SetPart(part, utf8);
    }
    return true;
}

// Parses any named part into doc, not only relationship parts; a part missing from the package is
// an error rather than an empty tree.
bool CXlsxWorkbook::LoadRelationships(const QString& partName, pugi::xml_document& doc)
{
    if (!m_package.HasPart(partName)) {
        m_error = QStringLiteral("В книге нет части \"%1\".").arg(partName);
        return false;
    }
    return XlsxXml::Parse(doc, m_package.GetPart(partName), partName, &m_error);
}

// A target starting with '/' is package-absolute and loses the slash; any other target is relative
// to the source part's folder, and cleanPath folds "..". With source "xl/workbook.xml",
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../docProps/app.xml" gives
// "docProps/app.xml". An empty source gives the target unchanged.
QString CXlsxWorkbook::ResolveTarget(const QString& sourcePart, const QString& target) const
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    const int slash = int(sourcePart.lastIndexOf(u'/'));
    QString path = QDir::cleanPath(sourcePart.left(slash + 1) + target);
    return path;
}

bool CXlsxWorkbook::Load()
{
    pugi::xml_document rootRels;
    // Both the content types and the root relationships must exist, or the open fails.
    if (!LoadRelationships(QStringLiteral("[Content_Types].xml"), m_contentTypes)
        || !LoadRelationships(QStringLiteral("_rels/.rels"), rootRels))
        return false;
    // The loop does not stop at a match, so with several officeDocument relationships the last one
    // wins.
    for (pugi::xml_node rel : rootRels.document_element().children()) {
        if (IsElement(rel, "Relationship") && EndsWith(rel.attribute("Type").value(), "/officeDocument"))
            m_workbookPart = ResolveTarget(QString(), XlsxXml::Text(rel.attribute("Target").value()));
    }
    if (m_workbookPart.isEmpty()) {
        m_error = QStringLiteral("Файл не является книгой Excel: в нём нет основной части книги.");
        return false;
    }
    m_workbookRelsPart = RelsPartOf(m_workbookPart);
    if (!LoadRelationships(m_workbookPart, m_workbook) || !LoadRelationships(m_workbookRelsPart, m_workbookRels))
        return false;
    const pugi::xml_node sheets = Child(m_workbook.document_element(), "sheets");
    pugi::xml_node first;
    // The first sheet element in document order is taken, whatever its sheetId.
    for (pugi::xml_node s : sheets.children()) {
        if (IsElement(s, "sheet")) {
            first = s;
            break;
        }
    }
    if (!first) {
        m_error = QStringLiteral("В книге нет ни одного листа.");
        return false;
    }
    m_firstSheetName = XlsxXml::Text(first.attribute("name").value());
    // Any attribute ending in ":id" overrides "r:id", so the relationship id is found under
    // another namespace prefix too; with several, the last one wins.
    const char* rid = first.attribute("r:id").value();
    for (pugi::xml_attribute a : first.attributes()) {
        if (EndsWith(a.name(), ":id"))
            rid = a.value();
    }
    for (pugi::xml_node rel : m_workbookRels.document_element().children()) {
        if (IsElement(rel, "Relationship") && std::strcmp(rel.attribute("Id").value(), rid) == 0)
            m_firstSheetPart = ResolveTarget(m_workbookPart, XlsxXml::Text(rel.attribute("Target").value()));
    }
    if (m_firstSheetPart.isEmpty() || !m_package.HasPart(m_firstSheetPart)) {
        m_error = QStringLiteral("В книге нет части первого листа \"%1\".").arg(m_firstSheetName);
        return false;
    }
    // The sheet is parsed into a local object and stored in m_sheet only when it and
    // DropResultsOfOtherSheets both succeed.
    auto sheet = std::make_unique<CXlsxSheet>();
    if (!sheet->Load(m_package.GetPart(m_firstSheetPart), &m_error) || !DropResultsOfOtherSheets())
        return false;
    m_sheet = std::move(sheet);
    return true;
}

// Formulas of the other sheets may use the filled cells, so their old results go as well.
bool CXlsxWorkbook::DropResultsOfOtherSheets()
{
    // Worksheet targets missing from the package are skipped, but a parse error in any other sheet
    // fails the whole load; a part is rewritten only when DropFormulaResults reports a change.
    for (pugi::xml_node rel : m_workbookRels.document_element().children()) {
        if (!IsElement(rel, "Relationship") || !EndsWith(rel.attribute("Type").value(), "/worksheet"))
            continue;
        const QString part = ResolveTarget(m_workbookPart, XlsxXml::Text(rel.attribute("Target").value()));
        if (part == m_firstSheetPart || !m_package.HasPart(part))
            continue;
        pugi::xml_document doc;
        if (!XlsxXml::Parse(doc, m_package.GetPart(part), part, &m_error))
            return false;
        if (XlsxXml::DropFormulaResults(doc))
            m_package.SetPart(part, XlsxXml::Save(doc));
    }
    return true;
}

QStringList CXlsxWorkbook::SheetNames() const
{
    // Names follow the order of the sheet elements, so index 0 is the first sheet;
    // RenameFirstSheet relies on this when it starts its duplicate check at 1.
    QStringList names;
    for (pugi::xml_node s : Child(m_workbook.document_element(), "sheets").children()) {
        if (IsElement(s, "sheet"))
            names << XlsxXml::Text(s.attribute("name").value());
    }
    return names;
}

Xlsx::SCellPos CXlsxWorkbook::FindNamedCell(const QString& name) const
{
    // A name local to the first sheet hides a workbook-wide one of the same spelling.
    Xlsx::SCellPos global;
    Xlsx::SCellPos local;
    // Names compare case-insensitively. A name scoped to a sheet index other than 0 is skipped.
    // The text must parse as a one-cell reference whose sheet matches the first sheet's name.
    // Within one scope the last match wins, and global stays default-constructed when nothing
    // matched.
    for (pugi::xml_node dn : Child(m_workbook.document_element(), "definedNames").children()) {
        if (!IsElement(dn, "definedName") || XlsxXml::Text(dn.attribute("name").value()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const pugi::xml_attribute scope = dn.attribute("localSheetId");
        if (scope && scope.as_int() != 0)
            continue;
        QString sheet;
        Xlsx::SCellPos pos;
        if (!Xlsx::ParseSheetCellRef(XlsxXml::Text(dn.text().get()), &sheet, &pos)
            || sheet.compare(m_firstSheetName, Qt::CaseInsensitive) != 0)
            continue;
        (scope ? local : global) = pos;
    }
    return local.IsValid() ? local : global;
}

bool CXlsxWorkbook::RenameFirstSheet(const QString& name)
{
    if (!Xlsx::IsValidSheetName(name)) {
        m_error = QStringLiteral("Недопустимое имя листа \"%1\": имя должно содержать от 1 до 31 символа "
                                 "и не может содержать символы : \\ / ? * [ ].").arg(name);
        return false;
    }
    const QStringList names = SheetNames();
    // The first sheet's own name is not checked, so a change of letter case alone passes here and
    // is then applied, because the equality test below is case-sensitive.
    for (int i = 1; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_error = QStringLiteral("Имя листа \"%1\" уже занято другим листом книги.").arg(name);
            return false;
        }
    }
    const QString oldName = m_firstSheetName;
    if (oldName == name)
        return true;
    // Only the first sheet element is renamed. The workbook tree, the sheet's own formulas and the
    // other parts are then updated while oldName still refers to them, and m_firstSheetName
    // changes last.
    for (pugi::xml_node s : Child(m_workbook.document_element(), "sheets").children()) {
        if (IsElement(s, "sheet")) {
            s.attribute("name").set_value(name.toUtf8().constData());
            break;
        }
    }
    XlsxXml::RenameSheetInTree(m_workbook, oldName, name);
    m_sheet->RenameSheetReferences(oldName, name);
    RenameInOtherParts(oldName, name);
    m_firstSheetName = name;
    return true;
}

// Other sheets, charts and pivot caches may refer to the renamed sheet as well; the
// document properties list the sheet names for the file browser.
void CXlsxWorkbook::RenameInOtherParts(const QString& oldName, const QString& newName)
{
    for (const QString& part : m_package.PartNames()) {
        // The first sheet and workbook parts are skipped because they live as parsed trees that
        // SaveToBuffer writes over the package copies, so edits made here would be lost. A part
        // that fails to parse is left as it is, without an error.
        if (part == m_firstSheetPart || part == m_workbookPart || !part.endsWith(QStringLiteral(".xml")))
            continue;
        const bool formulas = part.startsWith(QStringLiteral("xl/worksheets/")) || part.startsWith(QStringLiteral("xl/charts/"))
            || part.startsWith(QStringLiteral("xl/pivotCache/")) || part.startsWith(QStringLiteral("xl/chartsheets/"));
        const bool props = part == QStringLiteral("docProps/app.xml");
        if (!formulas && !props)
            continue;
        pugi::xml_document doc;
        QString ignored;
        if (!XlsxXml::Parse(doc, m_package.GetPart(part), part, &ignored))
            continue;
        bool changed = false;
        if (formulas) {
            changed = XlsxXml::RenameSheetInTree(doc, oldName, newName);
        } else {
            // Only lpstr entries under TitlesOfParts whose text equals the old name exactly, in
            // case-sensitive comparison, are replaced.
            for (pugi::xpath_node x : doc.select_nodes("//*[local-name()='TitlesOfParts']//*[local-name()='lpstr']")) {
                if (XlsxXml::Text(x.node().text().get()) == oldName) {
                    x.node().text().set(newName.toUtf8().constData());
                    changed = true;
                }
            }
        }
        if (changed)
            m_package.SetPart(part, XlsxXml::Save(doc));
    }
}

// For each workbook relationship of the given type, this removes the target part, its own
// relationships part, its Override entry (part names compared case-insensitively, with a leading
// slash) and the relationship itself. Each next sibling is read before the removal.
void CXlsxWorkbook::RemoveRelatedParts(const char* typeSuffix)
{
    pugi::xml_node root = m_workbookRels.document_element();
    for (pugi::xml_node rel = root.first_child(); rel;) {
        const pugi::xml_node next = rel.next_sibling();
        if (IsElement(rel, "Relationship") && EndsWith(rel.attribute("Type").value(), typeSuffix)) {
            const QString target = ResolveTarget(m_workbookPart, XlsxXml::Text(rel.attribute("Target").value()));
            m_package.RemovePart(target);
            m_package.RemovePart(RelsPartOf(target));
            const QByteArray partName = (u'/' + target).toUtf8();
            for (pugi::xml_node o = m_contentTypes.document_element().first_child(); o;) {
                const pugi::xml_node nextO = o.next_sibling();
                if (IsElement(o, "Override") && QString::fromUtf8(o.attribute("PartName").value()).compare(QString::fromUtf8(partName), Qt::CaseInsensitive) == 0)
                    m_contentTypes.document_element().remove_child(o);
                o = nextO;
            }
            root.remove_child(rel);
        }
        rel = next;
    }
}

void CXlsxWorkbook::SetContentTypes()
{
    // Only an existing Override for the workbook part is retyped; without one nothing is added,
    // and the Default for its extension stays as it is.
    const QString workbookName = u'/' + m_workbookPart;
    for (pugi::xml_node o : m_contentTypes.document_element().children()) {
        if (IsElement(o, "Override") && QString::fromUtf8(o.attribute("PartName").value()).compare(workbookName, Qt::CaseInsensitive) == 0)
            o.attribute("ContentType").set_value(kSheetMainType);
    }
}

// A workbook saved as .xlsx has no macros and no stale calculation chain, and asks the
// reader to recalculate so formulas over the written cells show current results.
void CXlsxWorkbook::PrepareWorkbookForSave()
{
    RemoveRelatedParts("/calcChain");
    RemoveRelatedParts("/vbaProject");
    // A workbook (.xlsx) must not even declare a macro project type.
    pugi::xml_node types = m_contentTypes.document_element();
    for (pugi::xml_node d = types.first_child(); d;) {
        const pugi::xml_node next = d.next_sibling();
        // The macro project Default is removed only on an exact match of its ContentType string.
        if (IsElement(d, "Default") && std::strcmp(d.attribute("ContentType").value(), kVbaProjectType) == 0)
            types.remove_child(d);
        d = next;
    }
    SetContentTypes();
    pugi::xml_node wb = m_workbook.document_element();
    pugi::xml_node calc = Child(wb, "calcPr");
    if (!calc) {
        // calcPr follows these elements in the workbook's fixed element order.
        static const char* const kBefore[] = {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews",
                                              "sheets", "functionGroups", "externalReferences", "definedNames"};
        // after becomes the last child whose name is in kBefore, so calcPr lands after the last
        // predecessor present. For example, with workbookPr, sheets and definedNames it goes after
        // definedNames; with none of them it is prepended.
        pugi::xml_node after;
        for (pugi::xml_node n : wb.children()) {
            for (const char* name : kBefore) {
                if (IsElement(n, name))
                    after = n;
            }
        }
        const std::string tag = XlsxXml::Prefix(wb) + "calcPr";
        calc = after ? wb.insert_child_after(tag.c_str(), after) : wb.prepend_child(tag.c_str());
    }
    // A missing attribute is created first; then the value is set to "1", which also overwrites an
    // existing "0".
    if (!calc.attribute("fullCalcOnLoad"))
        calc.append_attribute("fullCalcOnLoad");
    calc.attribute("fullCalcOnLoad").set_value("1");
}

QByteArray CXlsxWorkbook::SaveToBuffer()
{
    // Nothing is saved when no sheet is loaded, whether the workbook was never opened or the open
    // failed.
    if (!m_sheet) {
        m_error = QStringLiteral("Книга не открыта.");
        return {};
    }
    // The preparation changes the in-memory trees before they are serialised. The sheet, workbook,
    // relationships and content types then replace their package copies before the package is
    // zipped.
    PrepareWorkbookForSave();
    m_package.SetPart(m_firstSheetPart, m_sheet->Save());
    m_package.SetPart(m_workbookPart, XlsxXml::Save(m_workbook));
    m_package.SetPart(m_workbookRelsPart, XlsxXml::Save(m_workbookRels));
    m_package.SetPart(QStringLiteral("[Content_Types].xml"), XlsxXml::Save(m_contentTypes));
    QByteArray data = m_package.SaveToBuffer();
    // An empty buffer from the package is taken as failure, and its error text is copied.
    if (data.isEmpty())
        m_error = m_package.GetErrorText();
    return data;
}

bool CXlsxWorkbook::SaveAs(const QString& path)
{
    // An empty buffer means SaveToBuffer has already set m_error.
    const QByteArray data = SaveToBuffer();
    if (data.isEmpty())
        return false;
    QString reason;
    if (!ExportFile::WriteFileReplacing(path, data, &reason)) {
        m_error = QStringLiteral("Не удалось записать файл \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}
