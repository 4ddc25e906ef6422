#pragma once

#include <QMdiSubWindow>

#include <functional>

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

    // Asked whenever the window is about to close, whichever way; false keeps it open.
    using CloseGuard = std::function<bool(CChildFrame&)>;
    void SetCloseGuard(CloseGuard guard) { m_closeGuard = std::move(guard); }
    // Closes without asking the guard (the device is gone, the main window goes away).
    void CloseUnasked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CDKSRZKDocBase* m_doc;
    CDKSRZKViewBase* m_view;
    CloseGuard m_closeGuard;
    bool m_unasked = false;
};
