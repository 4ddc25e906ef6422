#pragma once

#include "device/paramtaskio.h"
#include "operations/statusresults.h"

#include <QDialog>

class CRichEditCtrlLog;
class IMessageSink;

// "Отчёт о состоянии приборов": the status check's report, one box-drawn table per network,
// in a log with a fixed-pitch face. The user may edit it; it is copied, saved as a text file
// and printed as edited, printed smaller where the page is narrower than the table.
class CDlgReportStatDev : public QDialog
{
    Q_OBJECT
public:
    // The colours are the look's text and window colours; the report's own text colour is
    // blue where that reads on the window colour.
    CDlgReportStatDev(const CArrayEx<_PARAM_IO_OBJ>& objects, const CCheckStatNetMap& netResults,
                      const CCheckStatDevMap& devResults, IMessageSink* sink, QWidget* parent = nullptr);

    CRichEditCtrlLog* Log() const { return m_log; }
    // The report as plain text, lines separated by "\r\n".
    QString GetReportText() const;
    // Writes the report as UTF-8 text; false with a message to the user on failure.
    bool SaveReport(const QString& path);
    void CopyReport() const;

private:
    void BuildReport();
    void OnSave();
    void OnPrint();

    const CArrayEx<_PARAM_IO_OBJ>& m_objects;
    const CCheckStatNetMap& m_netResults;
    const CCheckStatDevMap& m_devResults;
    IMessageSink* m_sink;
    CRichEditCtrlLog* m_log = nullptr;
};

// The report's text colour on a background: pure blue on a light one, the look's link
// colour (a light blue) on a dark one.
QColor ReportTextColor(const QPalette& pal);
