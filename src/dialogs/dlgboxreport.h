#pragma once

#include <QDialog>
#include <QStringList>

class CRichEditCtrlLog;
class IMessageSink;

// A box-drawn report in a read-only log with a fixed-pitch face, as the status report shows
// it, with "Копировать", "Сохранить...", "Печать..." and "OK". Built from the report's lines.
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
