#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <string>

// Small helpers shared by the workbook and worksheet parts: parsing with the options the
// format needs, saving without reformatting, and element names without their prefix.
namespace XlsxXml {

constexpr unsigned PARSE_FLAGS = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

// Elements and attributes one part may hold. The tree costs far more memory than the text,
// so a part of millions of tiny elements is refused before it is parsed; the largest
// real sheets (a hundred thousand rows of cells) stay well below.
constexpr qint64 MAX_NODES = 4'000'000;

// Parses a part; false with an error text naming the part when it is not well-formed
// or holds more than MAX_NODES elements and attributes.
bool Parse(pugi::xml_document& doc, const QByteArray& xml, const QString& partName, QString* error);
QByteArray Save(const pugi::xml_document& doc);

// A part as UTF-8 under a UTF-8 declaration, whatever encoding it came in (byte order mark
// or declaration). False with the encoding's name when it cannot be read.
bool ToUtf8(const QByteArray& xml, QByteArray* out, QString* encoding);

// Local name of an element ("row" for both "row" and "x:row").
const char* LocalName(pugi::xml_node node);
// Namespace prefix of an element with its colon ("x:" or "").
std::string Prefix(pugi::xml_node node);
// First child element with that local name.
pugi::xml_node Child(pugi::xml_node parent, const char* localName);

// Turns references to the sheet oldName into newName in every formula of a part:
// cell formulas, conditional formats, data validation, chart series, pivot sources.
// True when anything changed.
bool RenameSheetInTree(pugi::xml_document& doc, const QString& oldName, const QString& newName);

// Removes the last calculated results of the formula cells of a worksheet, so that every
// reader calculates them anew instead of showing the template's old figures.
// True when anything changed.
bool DropFormulaResults(pugi::xml_document& sheet);

inline QString Text(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace XlsxXml
