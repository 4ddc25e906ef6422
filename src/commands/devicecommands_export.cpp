// The valve control window and the export of the archive into a report template.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "commands/exporttemplates.h"
#include "device/rzkdataitem.h"
#include "dialogs/dlgctrlflap.h"
#include "dialogs/dlgexportparam.h"
#include "dialogs/dlgexportprogress.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "documents/formviewarch.h"
#include "export/exportparam.h"
#include "operations/journal.h"
#include "operations/opresult.h"
#include "storage/messagesink.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>

void CDeviceCommands::OnCtrlFlap()
{
    CDKSRZKDocBase* doc = BuildTask();
    if (!doc)
        return;
    // The valve window gets the current step and a runner, so the dialogs it opens go through the
    // same dialog runner.
    CDlgCtrlFlap dlg(m_task, doc->GetTypeDev(), m_flapStep, &m_host.MessageSink(),
                     [this](QDialog& nested) { return Exec(nested); }, m_host.HostWindow());
    Exec(dlg);
    // The step is read back whatever the window returned, so the next valve window starts with the
    // step used last.
    m_flapStep = dlg.GetStep();
}

void CDeviceCommands::OnExport()
{
    // This is a QPointer because the document may close while the dialogs are open; it is checked
    // again after the parameter dialog.
    const QPointer<CDKSRZKDocBase> doc = m_host.ActiveDocument();
    const CDKSRZKViewBase* view = m_host.ActiveView();
    if (!doc || !view || !view->CanExport())
        return;
    const std::unique_ptr<QSettings> settingsFile = m_host.OpenSettings();
    QSettings& settings = *settingsFile;
    const QString proposed = ProposeExportFileName(m_host.OutputFolder(), doc->GetDevName(), QDate::currentDate());
    // A view without an archive page has nothing to export.
    const CDKSRZKFormViewArchBase* page = view->ArchPage();
    if (!page)
        return;
    // The export takes exactly the hours the page shows; a copy, as the page may change meanwhile.
    const CRZKDataItemArchBlock shown = page->Shown().block;
    // The third argument tells the dialog whether the shown block holds any hours.
    CDlgExportParam dlg(settings, doc->GetTypeDev(), shown.GetCount() > 0, ExportTemplatesFolder(m_host.TemplatesFolder()),
                        proposed, m_host.HostWindow());
    // `!doc` catches a document that closed while the dialog was open.
    if (Exec(dlg) != QDialog::Accepted || !dlg.GetRequest() || !doc)
        return;
    // What the dialog saved in the settings is flushed before the host's folders are read again.
    settings.sync();
    m_host.ReadFolders();
    const SExportRequest request = *dlg.GetRequest();

    SExportSource src;
    src.deviceName = doc->GetDevName();
    src.type_dev = doc->GetTypeDev();
    // This points at the local copy, which lives until the progress run ends.
    src.block = &shown;
    CDlgExportProgress progress(m_host.HostWindow());
    QElapsedTimer took;
    took.start();
    const SExportFileResult result = progress.Run(request.templatePath, request.outputPath, src, m_host.HostWindow());
    SJournalEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.device = src.deviceName;
    entry.operation = QStringLiteral("Экспорт архива");
    entry.ok = result.Ok();
    // A cancelled export is journaled as a cancel; any other failure is journaled as a failure.
    entry.result = JournalResultText(entry.ok ? OP_RESULT_OK : result.result == EXPORT_CANCELLED ? OP_RESULT_CANCEL : OP_RESULT_FAILED, result.errorText);
    entry.durationMs = took.elapsed();
    if (entry.ok)
        entry.detail = QStringLiteral("файл %1").arg(result.outputPath);
    Journal::Publish(entry);
    // Any error text is shown. The file is then opened only after a successful export that the
    // user asked to open.
    if (!result.errorText.isEmpty())
        m_host.MessageSink().ShowError(result.errorText, QStringLiteral("Ошибка"));
    if (!result.Ok() || !request.openAfterSave)
        return;
    // The opener may report failure after this method has returned, so the path is captured by
    // value for that message.
    m_openFile(result.outputPath, [this, path = result.outputPath] {
        m_host.MessageSink().ShowError(QStringLiteral("Ошибка открытия файла :\n\"%1\"").arg(path),
                                       QStringLiteral("Ошибка"));
    });
}
