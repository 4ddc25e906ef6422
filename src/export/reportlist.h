#pragma once

#include "device/paramtaskio.h"

#include <QByteArray>
#include <QString>

#include <array>

// One report offered for a model: fields 2 to 5 of a "list.txt" line.
struct _EXPORT_TEMPLATE_EXCEL
{
    QString name_tmpl;    // template file name without extension, relative to the template folder
    QString ext_tmpl;     // template file extension, with or without a leading "."
    QString ext_out;      // extension of the output file
    QString name_report;  // report name shown to the user
};

// The reports of "list.txt", one list per model type in file order.
class CExportTemplateList
{
public:
    // Reports for a model type 1..7; an empty list for any other code.
    const CArrayEx<_EXPORT_TEMPLATE_EXCEL>& ForType(int type_dev) const;
    void Add(int type_dev, const _EXPORT_TEMPLATE_EXCEL& rec);
    bool IsEmpty() const;

private:
    std::array<CArrayEx<_EXPORT_TEMPLATE_EXCEL>, 8> m_lists;
};

// Model type of a family name of "list.txt" (compared without case), 0 when unknown.
int ExportFamilyToDevType(const QString& family);

// Text of "list.txt": UTF-16LE or UTF-8 with byte order mark; otherwise UTF-8 when the
// bytes are valid UTF-8, else Windows-1251, the code page such files come from.
QString DecodeTemplateListText(const QByteArray& bytes);

// Report lines of a decoded "list.txt".
CExportTemplateList ParseTemplateList(const QString& text);

// Reads "list.txt" of a template folder; a missing or unreadable file gives an empty list.
CExportTemplateList LoadTemplateList(const QString& templateDir);

// Template file name of a report: name, a "." unless the extension has one, extension.
QString TemplateFileName(const _EXPORT_TEMPLATE_EXCEL& rec);
