// "Отчёт о посещении": the visit's span and the file are asked, then the report of the stored data
// is written as a PDF with the same HTML beside it.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "dialogs/dlgvisitreport.h"
#include "documents/dksrzkdocbase.h"
#include "report/visitreport.h"
#include "report/visitreportfile.h"
#include "storage/messagesink.h"

#include <QDir>
#include <QGuiApplication>

namespace {

// "Отчёт о посещении <subject> <yyyy-MM-dd>.pdf" in the output folder, without characters a
// file name cannot hold.
QString ProposeReportPath(const QString& folder, const QString& subject, const QDate& day)
{
    // For a subject such as "Котельная 1/2", the slash becomes an underscore, giving "Отчёт о
    // посещении Котельная 1_2 <day>.pdf".
    QString name = QStringLiteral("Отчёт о посещении %1 %2.pdf").arg(subject, day.toString(QStringLiteral("yyyy-MM-dd")));
    // These characters are replaced in the name only. The folder is joined afterwards, so its own
    // separators are kept.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = u'_';
    return QDir(folder).filePath(name);
}

}  // namespace

void CDeviceCommands::OnVisitReport()
{
    // With no active document nothing happens.
    if (CDKSRZKDocBase* doc = m_host.ActiveDocument())
        OnVisitReportOf({doc->GetIdDev()}, doc->GetDevName());
}

void CDeviceCommands::OnVisitReportOf(const std::vector<int>& idDevs, const QString& subject)
{
    const QDate today = QDate::currentDate();
    // The dialog proposes the visit span from VisitDay of today and the path built above; the span
    // and path it returns are the ones used.
    CDlgVisitReport dlg(subject, VisitDay(today), ProposeReportPath(m_host.OutputFolder(), subject, today),
                        m_host.HostWindow());
    if (Exec(dlg) != QDialog::Accepted)
        return;
    SVisitReport report;
    QString error;
    // The wait cursor covers building and writing, which run on this thread. It is restored before
    // any message box appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Writing runs only when the build succeeded; whichever step fails fills `error`.
    const bool ok = BuildVisitReport(m_host.Database(), idDevs, dlg.GetSpan(), report, error)
                    && WriteVisitReport(report, dlg.GetPath(), error);
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        m_host.MessageSink().ShowError(error, QStringLiteral("Ошибка"));
        return;
    }
    // The message names both written files: the PDF and the HTML beside it.
    m_host.MessageSink().ShowInfo(QStringLiteral("Отчёт о посещении сохранён:\n%1\n%2")
                                      .arg(QDir::toNativeSeparators(dlg.GetPath()),
                                           QDir::toNativeSeparators(VisitReportHtmlPath(dlg.GetPath()))),
                                  QStringLiteral("Отчёт о посещении"));
}

void CDeviceCommands::OnVisitReportOfObject(int idObj, const QString& subject)
{
    std::vector<int> idDevs;
    QString error;
    // If the object's devices cannot be listed, the error is shown and no report dialog opens.
    if (!ListObjectDevices(m_host.Database(), idObj, idDevs, error)) {
        m_host.MessageSink().ShowError(error, QStringLiteral("Ошибка"));
        return;
    }
    OnVisitReportOf(idDevs, subject);
}
