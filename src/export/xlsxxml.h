#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <string>

// Small helpers shared by the workbook and worksheet parts: parsing with the options the
// format needs, saving without reformatting, and element names without their prefix.
namespace XlsxXml {

constexpr unsigned PARSE_FLAGS = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

// Parses a part; false with an error text naming the part when it is not well-formed.
bool Parse(pugi::xml_document& doc, const QByteArray& xml, const QString& partName, QString* error);
QByteArray Save(const pugi::xml_document& doc);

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

inline QString Text(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace XlsxXml
