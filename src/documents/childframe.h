#pragma once

#include <QMdiSubWindow>

class CDKSRZKDocBase;
class CDKSRZKViewBase;

// The MDI child of one device document: owns the document and shows its tab view. The
// view and its pages hold the document by pointer, so the view goes first.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    CChildFrame(CDKSRZKDocBase* doc, CDKSRZKViewBase* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CDKSRZKDocBase* GetDocument() const { return m_doc; }
    CDKSRZKViewBase* GetView() const { return m_view; }

private:
    CDKSRZKDocBase* m_doc;
    CDKSRZKViewBase* m_view;
};
