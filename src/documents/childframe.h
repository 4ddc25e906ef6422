#pragma once

#include <QMdiSubWindow>

class CDKSRZKDocBase;
class CDKSRZKViewBase;

// The MDI child of one device document: owns the document and shows its tab view.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    CChildFrame(CDKSRZKDocBase* doc, CDKSRZKViewBase* view, QWidget* parent = nullptr);

    CDKSRZKDocBase* GetDocument() const { return m_doc; }
    CDKSRZKViewBase* GetView() const { return m_view; }

private:
    CDKSRZKDocBase* m_doc;
    CDKSRZKViewBase* m_view;
};
