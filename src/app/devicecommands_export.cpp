// The valve control window and the export of the archive into a report template.
#include "app/devicecommands.h"

#include "app/exporttemplates.h"
#include "app/mainframe.h"
#include "app/appidentity.h"
#include "dialogs/dlgctrlflap.h"
#include "dialogs/dlgexportparam.h"
#include "dialogs/dlgexportprogress.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "export/exportparam.h"
#include "storage/messagesink.h"

#include <QDate>
#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

void CDeviceCommands::OnCtrlFlap()
{
    CDKSRZKDocBase* doc = BuildTask();
    if (!doc)
        return;
    // The dialog starts at the step kept from the previous opening. Its nested dialogs also go
    // through Exec, and the step it ends on is kept for next time.
    CDlgCtrlFlap dlg(m_task, doc->GetTypeDev(), m_flapStep, &m_frame.MessageSink(),
                     [this](QDialog& nested) { return Exec(nested); }, &m_frame);
    Exec(dlg);
    m_flapStep = dlg.GetStep();
}

void CDeviceCommands::OnExport()
{
    CDKSRZKDocBase* doc = m_frame.ActiveDocument();
    const CDKSRZKViewBase* view = m_frame.ActiveView();
    // Without an active view that allows export, the command does nothing.
    if (!doc || !view || !view->CanExport())
        return;
    QSettings settings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kApplicationName));
    const QString proposed = ProposeExportFileName(m_frame.OutputFolder(), doc->GetDevName(), QDate::currentDate());
    CDlgExportParam dlg(settings, doc->GetTypeDev(), doc->IsArchPresent(), ExportTemplatesFolder(m_frame.TemplatesFolder()),
                        proposed, &m_frame);
    if (Exec(dlg) != QDialog::Accepted || !dlg.GetRequest())
        return;
    // The dialog's choices are written to the stored settings before the window reads its folders
    // again.
    settings.sync();
    m_frame.ReadFolders();
    // The request is copied out of the dialog, so it stays valid for the export that follows.
    const SExportRequest request = *dlg.GetRequest();

    SExportSource src;
    src.deviceName = doc->GetDevName();
    src.type_dev = doc->GetTypeDev();
    src.block = &doc->GetArchH();
    CDlgExportProgress progress(&m_frame);
    const SExportFileResult result = progress.Run(request.templatePath, request.outputPath, src, &m_frame);
    // An error text is shown whenever there is one. The file is opened only when the export
    // succeeded and the user asked for it.
    if (!result.errorText.isEmpty())
        m_frame.MessageSink().ShowError(result.errorText, QStringLiteral("Ошибка"));
    if (!result.Ok() || !request.openAfterSave)
        return;
    // A failure to open the saved file is reported with its path.
    if (!m_openFile(result.outputPath))
        m_frame.MessageSink().ShowError(QStringLiteral("Ошибка открытия файла :\n\"%1\"").arg(result.outputPath),
                                        QStringLiteral("Ошибка"));
}
