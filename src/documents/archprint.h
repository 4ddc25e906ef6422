#pragma once

#include <QString>

class CDKSRZKFormViewArchBase;
class QPrinter;

// Prints an archive page: every hour it shows (not only the rows in view) as a table whose
// header row is repeated on each page under a page header with the device and the range,
// then the chart on a page of its own. Answers the number of pages, 0 when the printer could
// not be started.
int PrintArchivePage(QPrinter& printer, const CDKSRZKFormViewArchBase& page, const QString& device);
