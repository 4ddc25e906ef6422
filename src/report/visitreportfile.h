#pragma once

#include "report/visitreport.h"

#include <QString>

class QTextDocument;

// The report's text with its charts, ready to print or show.
void FillVisitDocument(const SVisitReport& report, QTextDocument& document);

// The report's HTML with every chart inside it as a PNG data address, one file that opens anywhere.
QString VisitReportHtmlFile(const SVisitReport& report);

// "<name>.html" beside "<name>.pdf".
QString VisitReportHtmlPath(const QString& pdfPath);

// Writes the PDF (A4) and the HTML file beside it; false with the reason in `error`.
bool WriteVisitReport(const SVisitReport& report, const QString& pdfPath, QString& error);
