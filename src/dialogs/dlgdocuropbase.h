#pragma once

#include "operations/runningwork.h"

#include <QDialog>
#include <QString>

#include <memory>

class COpAnimation;
class COperation;
class COperationFrame;
class IMessageSink;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The control ids of an operation's progress window; 0 leaves a control out.
struct SOpDlgControlIds
{
    int opText = 0;
    int detailText = 0;
    int firstAnim = 0;
    int firstClip = 0;
    int secondAnim = 0;
    int secondClip = 0;
    int progress = 0;
};

// The modal progress window of an operation: it runs the operation's worker on the core's
// operation frame, shows the worker's texts and progress (they arrive through queued calls
// only) and ends with the operation's result code: 1 success, 2 cancelled, 1281 failed.
//
// The worker starts on the window's first paint, so it never runs before the window is
// seen. "Прервать", Escape and closing the window all come to the frame's Cancel: ignored
// while the busy flag is set, waiting up to 10 s for the worker, otherwise the busy message
// and the operation goes on.
//
// The window owns the operation its worker runs, so the worker is stopped and joined before
// anything it reads is destroyed; while the window lives the program does not close.
class CDlgDoCurOpBase : public QDialog
{
    Q_OBJECT
public:
    CDlgDoCurOpBase(std::unique_ptr<COperation> op, IMessageSink* sink, QWidget* parent = nullptr);
    ~CDlgDoCurOpBase() override;

    // The worker side of the window (the operation context).
    COperationFrame& Frame() { return *m_frame; }
    IMessageSink* GetMessageSink() const { return m_sink; }

    void ShowFirstAnimation();
    void ShowSecondAnimation();
    // 0 none, 1 the first animation, 2 the second.
    int GetShownAnimation() const { return m_shownAnim; }

    // These forward to the frame and may be called from the worker thread.
    void SetOperationText(const QString& text);
    QString GetOperationText() const;
    void SetDetailNumber(unsigned number);
    void SetDetailText(const QString& text);
    QString GetDetailText() const;
    void SetLastErrorText(const QString& text);
    QString GetLastErrorText() const;
    void ShowProgress(bool show);
    void SetProgressRange(int low, int high);
    void SetProgressPos(int pos);
    void SetProgressStep(int step);
    void StepProgress();

    // The texts and progress as the window shows them.
    QString GetShownOperationText() const;
    QString GetShownDetailText() const;
    bool IsProgressShown() const;
    int GetShownProgressPos() const;
    int GetShownProgressMax() const;

    // The result code the window ended with (0 while it runs).
    int GetResultCode() const { return m_resultCode; }
    // Tells the user how the operation ended unless it succeeded; true for success.
    bool ShowResult() const;

    // "Прервать", Escape and closing the window.
    void reject() override;

    // Tests and the tour: a window that shows without starting its worker.
    void SetAutoStart(bool on) { m_autoStart = on; }

protected:
    virtual void InitControlIds(SOpDlgControlIds& ids) = 0;
    // The operation the worker runs.
    COperation& Operation() { return *m_op; }
    const COperation& Operation() const { return *m_op; }
    // Called once before the window is first shown: controls, animation, the operation's caption.
    virtual void OnInitDialog();
    virtual void StartWorker();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class CDlgOpFrame;
    void BuildControls();
    void OnCancelRequest();
    void OnOperationEnded(int code);

    IMessageSink* m_sink;
    CRunningWork m_work;
    // Declared before the frame: the frame (and its worker) ends first.
    std::unique_ptr<COperation> m_op;
    std::unique_ptr<COperationFrame> m_frame;
    SOpDlgControlIds m_ids;
    COpAnimation* m_firstAnim = nullptr;
    COpAnimation* m_secondAnim = nullptr;
    int m_shownAnim = 0;
    QLabel* m_opText = nullptr;
    QStackedWidget* m_detailStack = nullptr;
    QLabel* m_detailText = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
    bool m_firstPaint = true;
    bool m_autoStart = true;
    int m_resultCode = 0;
};
