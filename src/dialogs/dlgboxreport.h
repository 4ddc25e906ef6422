#pragma once

#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QStringList>

class CRichEditCtrlLog;
class IMessageSink;

// A box-drawn report in a log with a fixed-pitch face, with "Копировать", "Сохранить...",
// "Печать..." and "OK". The user may edit it; it is copied, saved as a text file and printed as
// edited, printed smaller where the page is narrower than the table.
class CDlgBoxReport : public QDialog
{
    Q_OBJECT
public:
    CDlgBoxReport(const QString& title, const QStringList& lines, const QString& fileName, IMessageSink* sink,
                  QWidget* parent = nullptr);

    CRichEditCtrlLog* Log() const { return m_log; }
    // The report as plain text, lines separated by "\r\n".
    QString GetReportText() const;
    // Writes the report as UTF-8 text; false with a message to the user on failure.
    bool SaveReport(const QString& path);
    void CopyReport() const;

private:
    void OnSave();
    void OnPrint();

    QString m_fileName;
    IMessageSink* m_sink;
    CRichEditCtrlLog* m_log = nullptr;
};

// The report's text colour on a background: pure blue on a light one, the look's link
// colour (a light blue) on a dark one.
QColor ReportTextColor(const QPalette& pal);
