/*
 * Connects the main window to device documents. BindDocumentCommands routes the tree pane's
 * callbacks (open, rename, copy settings, visit report) and the print and copy commands to the
 * window's handlers. OpenDevice either activates the existing window of a device or builds a
 * document and view from the template for the device type, feeding the document what the open
 * database stores before the first view update. RenameDeviceWindow and UpdateWindowTitle keep the
 * device name in step across document, subwindow and main title. Printing and preview both end in
 * the active view's PrintActivePage, with dialogs run through m_dialogs.
 */
#include "shell/mainframe.h"

#include "commands/commandids.h"
#include "commands/devicecommands.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "shell/appidentity.h"
#include "shell/objctrlview_frame.h"
#include "storage/prgsqlitedbdks.h"
#include "tree/objctrlview.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

void CMainFrame::BindDocumentCommands()
{
    // When there is no tree pane, none of the tree handlers are set, but the print and copy
    // commands below are still bound.
    if (CObjCtrlView* tree = FindObjCtrlView(*this)) {
        tree->SetOpenDeviceHandler([this](int idDev, uint8_t typeDev, const QString& title) {
            OpenDevice(idDev, typeDev, title);
        });
        connect(tree, &CObjCtrlView::DeviceTextChanged, this, &CMainFrame::RenameDeviceWindow);
    }
    if (CObjCtrlView* tree = FindObjCtrlView(*this))
        tree->SetCopySettingsHandler([this](int idDev) { DeviceCommands()->OnCopySettings(idDev); });
    if (CObjCtrlView* tree = FindObjCtrlView(*this))
        tree->SetVisitReportHandler([this](int level, int id, const QString& text) {
            // Level 0 reports on the object with this id as a whole; any other level passes the id
            // as a one-element list to the per-device report.
            if (level == 0)
                DeviceCommands()->OnVisitReportOfObject(id, text);
            else
                DeviceCommands()->OnVisitReportOf({id}, text);
        });
    // The print commands act on the active page of the active device window.
    const struct
    {
        int id;
        std::function<void()> handler;
    } printCommands[] = {
        {ID_FILE_PRINT, [this] { PrintActivePage(false); }},
        {ID_FILE_PRINT_DIRECT, [this] { PrintActivePage(true); }},
        {ID_FILE_PRINT_PREVIEW, [this] { PreviewActivePage(); }},
    };
    // A print command is bound only when its action exists, so a missing print entry is skipped.
    for (const auto& command : printCommands)
        if (Action(command.id))
            BindCommand(command.id, command.handler);
    BindCommand(ID_EDIT_COPY, [this] {
        if (CDKSRZKViewBase* view = ActiveView())
            view->EditFocused(QKeySequence::Copy);
    });
}

CChildFrame* CMainFrame::OpenDevice(int idDev, uint8_t typeDev, const QString& title)
{
    // An unknown device type returns null before any open window is looked up, so even an open
    // window of that device is not activated.
    const CDocTemplate* tmpl = m_templates.Lookup(typeDev);
    if (!tmpl)
        return nullptr;
    // There is one window per device id: a second open brings the existing window forward and
    // returns it.
    if (CChildFrame* open = FindDeviceWindow(idDev)) {
        m_mdi->setActiveSubWindow(open);
        return open;
    }
    CDKSRZKDocBase* doc = tmpl->createDocument();
    if (!doc)
        return nullptr;
    doc->SetDevice(typeDev, idDev, title);
    // The order is SetDevice, then OnNewDocument, then database loading. The stored span is set
    // only when GetArchHRange succeeds, and both ends are converted to seconds since the epoch.
    doc->OnNewDocument();
    QDateTime first;
    QDateTime last;
    if (IsDbOpen()) {
        // The window opens on what the database keeps of the device.
        doc->SetDatabase(m_db.get());
        doc->LoadStored();
        if (m_db->GetArchHRange(typeDev, idDev, first, last))
            doc->SetStoredSpan(first.toSecsSinceEpoch(), last.toSecsSinceEpoch());
    }
    auto* frame = new CChildFrame(doc, tmpl->createView(doc, nullptr));
    AddChildFrame(frame);
    // Current values always go to the views; the parameter hint goes only when the document
    // reports stored parameters.
    doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
    if (doc->IsParamStored())
        doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    return frame;
}

void CMainFrame::RenameDeviceWindow(int idDev, const QString& title)
{
    CChildFrame* frame = FindDeviceWindow(idDev);
    if (!frame)
        return;
    CDKSRZKDocBase* doc = frame->GetDocument();
    doc->SetDevice(doc->GetTypeDev(), idDev, title);
    frame->setWindowTitle(title);
    UpdateWindowTitle();
}

void CMainFrame::UpdateWindowTitle()
{
    QString title = MainWindowTitle();
    if (IsDbOpen() && !m_dbPath.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(m_dbPath).fileName();
    if (const CChildFrame* child = ActiveChildFrame())
        title = child->GetDocument()->GetDevName() + QStringLiteral(" - ") + title;
    setWindowTitle(title);
}

void CMainFrame::PrintActivePage(bool direct)
{
    CDKSRZKViewBase* view = ActiveView();
    if (!view)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Without a default printer the quick print asks like the full one.
    if (!direct || QPrinterInfo::defaultPrinter().isNull()) {
        QPrintDialog dialog(&printer, this);
        if (m_dialogs.Exec(dialog) != QDialog::Accepted)
            return;
    }
    view->PrintActivePage(printer);
}

void CMainFrame::PreviewActivePage()
{
    CDKSRZKViewBase* view = ActiveView();
    if (!view)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    // The preview emits paintRequested whenever it needs pages. The view is the connection's
    // context, so the connection ends with the view.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter* target) { view->PrintActivePage(*target); });
    m_dialogs.Exec(dialog);
}
