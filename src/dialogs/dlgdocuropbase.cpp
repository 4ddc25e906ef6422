/*
 * Runs one COperation on a COperationFrame and mirrors the worker's reports into the widgets of a
 * modal dialog. Setters on the dialog forward to the frame. The frame's hooks post queued lambdas
 * back to the dialog, which touch only the controls that BuildControls created from the subclass's
 * control ids. Start order: the first showEvent builds the controls and opens the animations. The
 * first paint then queues StartWorker. Every way of closing goes through OnCancelRequest. The
 * window ends only through OnOperationEnded, which the frame's end handler or a cancel before the
 * start calls.
 */
#include "dialogs/dlgdocuropbase.h"

#include "dialogs/opanimation.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The frame of a progress window: whatever the worker reports is carried to the window's
// widgets by queued calls; the calls die with the window.
class CDlgOpFrame final : public COperationFrame
{
public:
    // m_dlg is set once here and read by every posted call; the frame itself is owned by that
    // dialog.
    CDlgOpFrame(IMessageSink* sink, CDlgDoCurOpBase* dlg) : COperationFrame(sink), m_dlg(dlg) {}

protected:
    void OnOperationText(const QString& text) override
    {
        // Each posted call checks its control for null, because a subclass can leave any control
        // out with a zero id.
        Post([text](CDlgDoCurOpBase* d) {
            if (d->m_opText)
                d->m_opText->setText(text);
        });
    }
    void OnDetailText(const QString& text) override
    {
        Post([text](CDlgDoCurOpBase* d) {
            if (d->m_detailText)
                d->m_detailText->setText(text);
        });
    }
    // The view is switched only when both the stack and the bar exist. The cast gives both
    // branches of the conditional a common QWidget* type.
    void OnShowProgress(bool show) override
    {
        Post([show](CDlgDoCurOpBase* d) {
            if (d->m_detailStack && d->m_progress)
                d->m_detailStack->setCurrentWidget(show ? static_cast<QWidget*>(d->m_progress) : d->m_detailText);
        });
    }
    void OnProgressRange(int low, int high) override
    {
        Post([low, high](CDlgDoCurOpBase* d) {
            if (d->m_progress)
                d->m_progress->setRange(low, high);
        });
    }
    void OnProgressPos(int pos) override
    {
        Post([pos](CDlgDoCurOpBase* d) {
            if (d->m_progress)
                d->m_progress->setValue(pos);
        });
    }

private:
    // Copies m_dlg into a local so the lambda captures the dialog pointer by value and does not
    // reach back into the frame when it runs. The dialog is the context object, so the call runs
    // on the dialog's thread.
    template <typename F>
    void Post(F call)
    {
        CDlgDoCurOpBase* dlg = m_dlg;
        QMetaObject::invokeMethod(dlg, [dlg, call] { call(dlg); }, Qt::QueuedConnection);
    }

    CDlgDoCurOpBase* m_dlg;
};

// The frame receives this dialog while the dialog is still being constructed; it only stores the
// pointer here.
CDlgDoCurOpBase::CDlgDoCurOpBase(std::unique_ptr<COperation> op, IMessageSink* sink, QWidget* parent)
    : QDialog(parent), m_sink(sink), m_op(std::move(op)), m_frame(std::make_unique<CDlgOpFrame>(sink, this))
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The end handler is the only route from the worker's completion to OnOperationEnded and so to
    // done().
    m_frame->SetEndHandler([this](int code) { OnOperationEnded(code); });
}

CDlgDoCurOpBase::~CDlgDoCurOpBase()
{
    // A window torn down while its worker runs: the worker stops at its next step and is
    // joined here, while the operation it works on still exists.
    m_frame->Stop();
    // Resetting here, in the body, ends the frame before the members and the QDialog base (which
    // deletes the child widgets) are destroyed.
    m_frame.reset();
}

// InitControlIds must run before BuildControls, since only controls with a nonzero id are created.
void CDlgDoCurOpBase::OnInitDialog()
{
    InitControlIds(m_ids);
    BuildControls();
    // The clips are opened only when both animations and both clip ids exist; otherwise no
    // animation is ever shown.
    if (m_firstAnim && m_secondAnim && m_ids.firstClip && m_ids.secondClip) {
        m_firstAnim->Open(m_ids.firstClip);
        m_secondAnim->Open(m_ids.secondClip);
        ShowFirstAnimation();
    }
    setWindowTitle(Operation().GetCaption());
}

void CDlgDoCurOpBase::BuildControls()
{
    // The layout is parented to the dialog, so every widget added below is owned by it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    // The two animations share one place; only one is visible.
    auto* animCell = new QGridLayout;
    if (m_ids.firstAnim) {
        m_firstAnim = new COpAnimation(this);
        m_firstAnim->setObjectName(QStringLiteral("firstAnimation"));
        m_firstAnim->hide();
        animCell->addWidget(m_firstAnim, 0, 0);
    }
    if (m_ids.secondAnim) {
        m_secondAnim = new COpAnimation(this);
        m_secondAnim->setObjectName(QStringLiteral("secondAnimation"));
        m_secondAnim->hide();
        animCell->addWidget(m_secondAnim, 0, 0);
    }
    layout->addLayout(animCell);
    if (m_ids.opText) {
        m_opText = new QLabel(this);
        m_opText->setObjectName(QStringLiteral("operationText"));
        m_opText->setAlignment(Qt::AlignCenter);
        m_opText->setWordWrap(true);
        // This reserves two text lines so a wrapped operation text does not resize the window
        // while it runs.
        m_opText->setMinimumHeight(m_opText->fontMetrics().height() * 2);
        layout->addWidget(m_opText);
    }
    // The detail text and the progress bar share one place too.
    if (m_ids.detailText || m_ids.progress) {
        // The stack is created if either id is set, and then the detail label is always created
        // inside it. Only the bar depends on its own id.
        m_detailStack = new QStackedWidget(this);
        m_detailText = new QLabel(m_detailStack);
        m_detailText->setObjectName(QStringLiteral("detailText"));
        m_detailText->setAlignment(Qt::AlignCenter);
        m_detailStack->addWidget(m_detailText);
        if (m_ids.progress) {
            m_progress = new QProgressBar(m_detailStack);
            m_progress->setObjectName(QStringLiteral("progressBar"));
            m_progress->setTextVisible(false);
            m_detailStack->addWidget(m_progress);
        }
        m_detailStack->setCurrentWidget(m_detailText);
        // Fixing the height, at least 22 px, keeps the window's size steady when the stack flips
        // between the label and the bar.
        m_detailStack->setFixedHeight(qMax(m_detailText->sizeHint().height(), 22));
        layout->addWidget(m_detailStack);
    }
    layout->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Прервать"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // With auto-default off, Enter does not press the cancel button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgDoCurOpBase::OnCancelRequest);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void CDlgDoCurOpBase::ShowFirstAnimation()
{
    // A repeated call is a no-op, so the animation is not restarted while it already plays.
    if (!m_firstAnim || m_shownAnim == 1)
        return;
    if (m_secondAnim) {
        m_secondAnim->Stop();
        m_secondAnim->hide();
    }
    m_firstAnim->show();
    m_firstAnim->Play();
    m_shownAnim = 1;
}

void CDlgDoCurOpBase::ShowSecondAnimation()
{
    // This mirrors ShowFirstAnimation: the first animation is stopped and hidden, then state 2 is
    // recorded.
    if (!m_secondAnim || m_shownAnim == 2)
        return;
    if (m_firstAnim) {
        m_firstAnim->Stop();
        m_firstAnim->hide();
    }
    m_secondAnim->show();
    m_secondAnim->Play();
    m_shownAnim = 2;
}

void CDlgDoCurOpBase::SetOperationText(const QString& text)
{
    // The frame keeps the text and reports it back through OnOperationText, so the label changes
    // later, from the event loop.
    m_frame->SetOperationText(text);
}

QString CDlgDoCurOpBase::GetOperationText() const
{
    // Read from the frame, not the label, so it can differ from GetShownOperationText until the
    // queued call has run.
    return m_frame->GetOperationText();
}

void CDlgDoCurOpBase::SetDetailNumber(unsigned number)
{
    m_frame->SetDetailNumber(number);
}

void CDlgDoCurOpBase::SetDetailText(const QString& text)
{
    m_frame->SetDetailText(text);
}

QString CDlgDoCurOpBase::GetDetailText() const
{
    return m_frame->GetDetailText();
}

void CDlgDoCurOpBase::SetLastErrorText(const QString& text)
{
    m_frame->SetLastErrorText(text);
}

QString CDlgDoCurOpBase::GetLastErrorText() const
{
    return m_frame->GetLastErrorText();
}

void CDlgDoCurOpBase::ShowProgress(bool show)
{
    m_frame->ShowProgress(show);
}

void CDlgDoCurOpBase::SetProgressRange(int low, int high)
{
    m_frame->SetProgressRange(low, high);
}

void CDlgDoCurOpBase::SetProgressPos(int pos)
{
    m_frame->SetProgressPos(pos);
}

void CDlgDoCurOpBase::SetProgressStep(int step)
{
    m_frame->SetProgressStep(step);
}

void CDlgDoCurOpBase::StepProgress()
{
    m_frame->StepProgress();
}

QString CDlgDoCurOpBase::GetShownOperationText() const
{
    return m_opText ? m_opText->text() : QString();
}

QString CDlgDoCurOpBase::GetShownDetailText() const
{
    return m_detailText ? m_detailText->text() : QString();
}

bool CDlgDoCurOpBase::IsProgressShown() const
{
    // True only when the bar exists and is the stack's current page; without a bar this is always
    // false.
    return m_progress && m_detailStack && m_detailStack->currentWidget() == m_progress;
}

int CDlgDoCurOpBase::GetShownProgressPos() const
{
    return m_progress ? m_progress->value() : 0;
}

int CDlgDoCurOpBase::GetShownProgressMax() const
{
    return m_progress ? m_progress->maximum() : 0;
}

bool CDlgDoCurOpBase::ShowResult() const
{
    // The dialog's own result code and last error text are handed to ShowOpResult together with
    // the message sink.
    return ShowOpResult(GetLastErrorText(), m_sink, m_resultCode);
}

void CDlgDoCurOpBase::StartWorker()
{
    m_frame->Start(Operation());
}

void CDlgDoCurOpBase::showEvent(QShowEvent* event)
{
    // The guard makes initialisation run once, although showEvent fires on every show.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
        // adjustSize runs after the controls exist, so the first visible size fits them.
        adjustSize();
    }
    QDialog::showEvent(event);
}

void CDlgDoCurOpBase::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // m_firstPaint is cleared only when auto-start is on. A window shown with SetAutoStart(false)
    // starts at the first paint after auto-start is turned back on.
    if (m_firstPaint && m_autoStart) {
        m_firstPaint = false;
        // Started after this paint has finished, from the event loop.
        QMetaObject::invokeMethod(this, [this] { StartWorker(); }, Qt::QueuedConnection);
    }
}

void CDlgDoCurOpBase::closeEvent(QCloseEvent* event)
{
    // The close is ignored; the window closes only through done() in OnOperationEnded.
    event->ignore();
    OnCancelRequest();
}

void CDlgDoCurOpBase::reject()
{
    OnCancelRequest();
}

void CDlgDoCurOpBase::OnCancelRequest()
{
    // A nonzero result code means the window has already ended, so repeated cancels are dropped.
    if (m_resultCode != 0)
        return;
    if (!m_frame->IsStarted()) {
        // Closed before the worker ever started: nothing ran.
        OnOperationEnded(OP_RESULT_CANCEL);
        return;
    }
    // This only asks the frame to cancel; the window closes when the end handler reports a code.
    m_frame->Cancel();
}

void CDlgDoCurOpBase::OnOperationEnded(int code)
{
    m_resultCode = code;
    if (m_firstAnim)
        m_firstAnim->Stop();
    if (m_secondAnim)
        m_secondAnim->Stop();
    // Success maps to QDialog::Accepted. Any other code becomes exec()'s return value unchanged,
    // for example the cancel code.
    done(code == OP_RESULT_OK ? QDialog::Accepted : code);
}
