/*
 * Shows the progress of a template export running on a worker thread. Run sets the running flag,
 * disables the owner and shows the window. It then spins a local event loop until the thread
 * finishes. The filling reports through CExportProgressContext, whose hooks queue calls to
 * OnPrompt, OnRange and OnPos on the window. Those calls update the label, the bar and the
 * estimate of the time left. Cancel, Escape and closing all only clear the context's running flag;
 * hiding is left to Run.
 */
#include "dialogs/dlgexportprogress.h"

#include "link/operationcontext.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

// What the filling reports, carried to the window by queued calls.
class CExportProgressContext final : public COperationContext
{
public:
    explicit CExportProgressContext(CDlgExportProgress* wnd) : m_wnd(wnd) {}

protected:
    void OnOperationText(const QString& text) override
    {
        // Only the operation text, range and position hooks are overridden here; the context's
        // other reports are not shown by this window.
        Post([text](CDlgExportProgress* w) { w->OnPrompt(text); });
    }
    void OnProgressRange(int low, int high) override
    {
        Post([low, high](CDlgExportProgress* w) { w->OnRange(low, high); });
    }
    void OnProgressPos(int pos) override
    {
        Post([pos](CDlgExportProgress* w) { w->OnPos(pos); });
    }

private:
    template <typename F>
    void Post(F call)
    {
        CDlgExportProgress* w = m_wnd;
        // The window is the context object of the queued call, so each report runs on the window's
        // thread.
        QMetaObject::invokeMethod(w, [w, call] { call(w); }, Qt::QueuedConnection);
    }

    CDlgExportProgress* m_wnd;
};

CDlgExportProgress::CDlgExportProgress(QWidget* parent)
    : QDialog(parent), m_ctx(std::make_unique<CExportProgressContext>(this))
{
    setWindowTitle(QStringLiteral("Progress"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setMinimumHeight(m_prompt->fontMetrics().height() * 2);
    layout->addWidget(m_prompt);
    m_bar = new QProgressBar(this);
    // A one-step range with value 0 shows an empty bar until the filling reports its first range.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Примерное время до завершения"), this));
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName(QStringLiteral("timeLeft"));
    timeRow->addWidget(m_timeLeft, 1);
    layout->addLayout(timeRow);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgExportProgress::Cancel);
    setMinimumWidth(400);
}

CDlgExportProgress::~CDlgExportProgress() = default;

QString CDlgExportProgress::FormatTimeLeft(int seconds)
{
    // Negative input counts as 0. For example, 125 gives "2 мин. 5 сек.".
    seconds = qMax(seconds, 0);
    return QStringLiteral("%1 мин. %2 сек.").arg(seconds / 60).arg(seconds % 60);
}

void CDlgExportProgress::OnPrompt(const QString& text)
{
    // The prompts of the filling start with a line break of their own.
    m_prompt->setText(text.trimmed());
}

void CDlgExportProgress::OnRange(int low, int high)
{
    // The maximum is at least low + 1, so a report of (0, 0) becomes 0..1. A determinate bar is
    // kept.
    m_bar->setRange(low, qMax(high, low + 1));
    m_bar->setValue(low);
    m_timeLeft->clear();
    // Each range report starts a new phase: the estimate is cleared and timed again from here.
    m_phaseClock.start();
}

void CDlgExportProgress::OnPos(int pos)
{
    m_bar->setValue(pos);
    const int done = pos - m_bar->minimum();
    const int left = m_bar->maximum() - pos;
    // No estimate is shown until at least one step past the minimum. For example, 10 steps in 5000
    // ms give 500 ms a step; with 30 steps left that is 15.0 s, shown as "0 мин. 15 сек.".
    if (done > 0 && m_phaseClock.isValid()) {
        const double perStep = double(m_phaseClock.elapsed()) / done;
        // Adding 0.5 before truncating rounds the seconds to the nearest whole value.
        m_timeLeft->setText(FormatTimeLeft(int(perStep * left / 1000.0 + 0.5)));
    }
}

QString CDlgExportProgress::GetPrompt() const
{
    return m_prompt->text();
}

QString CDlgExportProgress::GetTimeLeftText() const
{
    return m_timeLeft->text();
}

int CDlgExportProgress::GetPos() const
{
    return m_bar->value();
}

bool CDlgExportProgress::IsCancelled() const
{
    return !m_ctx->IsRunning();
}

void CDlgExportProgress::Cancel()
{
    // This clears the running flag of the context the filling was given. The button is disabled so
    // a second press has no effect.
    m_ctx->RunningFlag() = 0;
    m_cancel->setEnabled(false);
}

void CDlgExportProgress::reject()
{
    Cancel();
}

void CDlgExportProgress::closeEvent(QCloseEvent* event)
{
    // Closing is ignored; only Run hides the window, after the thread has ended.
    event->ignore();
    Cancel();
}

SExportFileResult CDlgExportProgress::Run(const QString& templatePath, const QString& outputPath,
                                          const SExportSource& src, QWidget* owner)
{
    SExportFileResult result;
    // The flag is set before the thread starts, so IsCancelled is false for the whole run unless
    // Cancel clears it.
    m_ctx->RunningFlag() = 1;
    if (owner)
        owner->setEnabled(false);
    setEnabled(true);
    show();
    QEventLoop loop;
    // The lambda captures result and the arguments by reference. That holds because Run does not
    // return before the thread has been waited for.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = ExportArchiveWithTemplate(templatePath, outputPath, src, m_ctx.get());
    }));
    // The local loop keeps the window responsive: it delivers the queued progress calls and the
    // Cancel clicks while the filling runs.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    // wait ensures the thread has fully ended before result is read and before the unique_ptr
    // deletes the QThread.
    worker->wait();
    hide();
    if (owner)
        owner->setEnabled(true);
    return result;
}
