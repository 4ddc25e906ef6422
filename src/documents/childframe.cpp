#include "documents/childframe.h"

#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(CDKSRZKDocBase* doc, CDKSRZKViewBase* view, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(doc), m_view(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    doc->setParent(this);
    setWidget(view);
    setWindowTitle(doc->GetDevName());
    setWindowIcon(QIcon());
}

CChildFrame::~CChildFrame()
{
    // The view (the frame's widget, while it is set) before the document it points to.
    delete widget();
}

void CChildFrame::CloseUnasked()
{
    m_unasked = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_unasked && m_closeGuard && !m_closeGuard(*this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
