#pragma once

#include "export/exportarchive.h"
#include "operations/runningwork.h"

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class CExportProgressContext;

// The export's progress window ("Progress"): the step, a bar, the estimated time left and
// "Отмена". The filling runs on a worker thread; the window's owner stays disabled meanwhile.
class CDlgExportProgress : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgExportProgress(QWidget* parent = nullptr);
    ~CDlgExportProgress() override;

    // Fills the template into the output file with this window showing; the owner window
    // (may be null) is disabled until the export has ended.
    SExportFileResult Run(const QString& templatePath, const QString& outputPath, const SExportSource& src,
                          QWidget* owner);

    // Called on the window's thread as the worker reports.
    void OnPrompt(const QString& text);
    void OnRange(int low, int high);
    void OnPos(int pos);

    QString GetPrompt() const;
    QString GetTimeLeftText() const;
    int GetPos() const;
    bool IsCancelled() const;
    void Cancel();

    // "m мин. s сек." for a number of seconds.
    static QString FormatTimeLeft(int seconds);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    CRunningWork m_work;
    std::unique_ptr<CExportProgressContext> m_ctx;
    QLabel* m_prompt = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_timeLeft = nullptr;
    QPushButton* m_cancel = nullptr;
    QElapsedTimer m_phaseClock;
};
