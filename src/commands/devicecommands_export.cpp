// The valve control window and the export of the archive into a report template.
#include "commands/devicecommands.h"

#include "commands/commandhost.h"
#include "commands/exporttemplates.h"
#include "dialogs/dlgctrlflap.h"
#include "dialogs/dlgexportparam.h"
#include "dialogs/dlgexportprogress.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "export/exportparam.h"
#include "storage/messagesink.h"

#include "device/rzkdataitem.h"

#include <QDate>
#include <QDesktopServices>
#include <QPointer>
#include <QSettings>
#include <QUrl>

void CDeviceCommands::OnCtrlFlap()
{
    CDKSRZKDocBase* doc = BuildTask();
    if (!doc)
        return;
    CDlgCtrlFlap dlg(m_task, doc->GetTypeDev(), m_flapStep, &m_host.MessageSink(),
                     [this](QDialog& nested) { return Exec(nested); }, m_host.HostWindow());
    Exec(dlg);
    m_flapStep = dlg.GetStep();
}

void CDeviceCommands::OnExport()
{
    const QPointer<CDKSRZKDocBase> doc = m_host.ActiveDocument();
    const CDKSRZKViewBase* view = m_host.ActiveView();
    if (!doc || !view || !view->CanExport())
        return;
    const std::unique_ptr<QSettings> settingsFile = m_host.OpenSettings();
    QSettings& settings = *settingsFile;
    const QString proposed = ProposeExportFileName(m_host.OutputFolder(), doc->GetDevName(), QDate::currentDate());
    CDlgExportParam dlg(settings, doc->GetTypeDev(), doc->IsArchPresent(), ExportTemplatesFolder(m_host.TemplatesFolder()),
                        proposed, m_host.HostWindow());
    if (Exec(dlg) != QDialog::Accepted || !dlg.GetRequest() || !doc)
        return;
    settings.sync();
    m_host.ReadFolders();
    const SExportRequest request = *dlg.GetRequest();

    // The worker reads its own copy of the archive: nothing the window does meanwhile
    // reaches it.
    CRZKDataItemArchBlock block;
    block.Copy(doc->GetArchH());
    SExportSource src;
    src.deviceName = doc->GetDevName();
    src.type_dev = doc->GetTypeDev();
    src.block = &block;
    CDlgExportProgress progress(m_host.HostWindow());
    const SExportFileResult result = progress.Run(request.templatePath, request.outputPath, src, m_host.HostWindow());
    if (!result.errorText.isEmpty())
        m_host.MessageSink().ShowError(result.errorText, QStringLiteral("Ошибка"));
    if (!result.Ok() || !request.openAfterSave)
        return;
    if (!m_openFile(result.outputPath))
        m_host.MessageSink().ShowError(QStringLiteral("Ошибка открытия файла :\n\"%1\"").arg(result.outputPath),
                                        QStringLiteral("Ошибка"));
}
