#pragma once

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

// The width a printed text has between the margins the text document's printing leaves (2 cm
// each side), in the device's units.
double PrintedTextWidth(const QPagedPaintDevice& device);

// A copy of the report laid out for the device: where its widest line would not fit between
// the margins, every font is made smaller by the same factor, so no line wraps and the box
// drawing stays whole on any page size and orientation.
std::unique_ptr<QTextDocument> FitReportToPage(const QTextDocument& report, QPagedPaintDevice& device);
