#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Independent writer and reader of workbooks for the export tests: Python with openpyxl.
namespace XlsxTest {

// Folder with the templates written by fixtures/make_templates.py, made once per run.
QString TemplatesDir();
// Path of one template in that folder.
QString Template(const QString& fileName);
// Runs a script of fixtures/ with arguments; its standard output, or a failure text
// (starting with "ERROR:") when it could not run or failed.
QByteArray RunFixtureScript(const QString& script, const QStringList& args);
// What openpyxl reads from a workbook (see fixtures/read_xlsx.py); rows lo..hi of every
// sheet, all rows when lo is 0.
QJsonObject ReadWorkbook(const QString& path, int lo = 0, int hi = 0);
// One cell of a sheet in that result; an empty object when the cell is absent.
QJsonObject Cell(const QJsonObject& book, const QString& sheet, const QString& ref);

} // namespace XlsxTest
