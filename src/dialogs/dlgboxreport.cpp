/*
 * Shows a report's lines in an editable log and sends the edited text to the clipboard, a UTF-8
 * file or a printer. The constructor fills the log once and sizes the window. GetReportText reads
 * the log back with CRLF line ends, and both copy and save use it. Printing uses the log's
 * document through FitReportToPage. Save failures are reported through the message sink when one
 * was given.
 */
#include "dialogs/dlgboxreport.h"

#include "dialogs/reportprint.h"
#include "dialogs/richeditctrllog.h"
#include "operations/opresult.h"
#include "storage/messagesink.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QVBoxLayout>

QColor ReportTextColor(const QPalette& pal)
{
    const QColor blue(0, 0, 255);
    // A background with lightness 128 or more counts as light and gets pure blue. On a dark
    // background the palette's link colour is used if it is light enough, otherwise a fixed light
    // blue.
    if (pal.color(QPalette::Base).lightness() >= 128)
        return blue;
    const QColor link = pal.color(QPalette::Link);
    return link.lightness() >= 128 ? link : QColor(120, 170, 255);
}

CDlgBoxReport::CDlgBoxReport(const QString& title, const QStringList& lines, const QString& fileName,
                             IMessageSink* sink, QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_sink(sink)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    m_log = new CRichEditCtrlLog(this);
    m_log->setObjectName(QStringLiteral("reportLog"));
    layout->addWidget(m_log, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* copy = buttons->addButton(QStringLiteral("Копировать"), QDialogButtonBox::ActionRole);
    auto* save = buttons->addButton(QStringLiteral("Сохранить..."), QDialogButtonBox::ActionRole);
    auto* print = buttons->addButton(QStringLiteral("Печать..."), QDialogButtonBox::ActionRole);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    save->setObjectName(QStringLiteral("saveButton"));
    print->setObjectName(QStringLiteral("printButton"));
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(copy, &QPushButton::clicked, this, &CDlgBoxReport::CopyReport);
    connect(save, &QPushButton::clicked, this, &CDlgBoxReport::OnSave);
    connect(print, &QPushButton::clicked, this, &CDlgBoxReport::OnPrint);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    m_log->SetLogFont();
    // Both colours come from the log's own palette, so the text stands out against the base it is
    // drawn on.
    m_log->SetDefaultColors(ReportTextColor(m_log->palette()), m_log->palette().color(QPalette::Base));
    for (const QString& line : lines)
        m_log->AppendLogLine(line);
    // Appending leaves the cursor at the end, so the view is moved back to the top of the report.
    m_log->moveCursor(QTextCursor::Start);
    // The engineer may add a remark before copying, saving or printing.
    m_log->setReadOnly(false);
    m_log->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Wide enough for the 111-character tables.
    const QFontMetrics fm(m_log->font());
    // The width is 114 box-drawing characters plus 60 pixels of margin, capped at 1400 pixels. The
    // height is fixed at 560.
    resize(qMin(fm.horizontalAdvance(QString(114, u'─')) + 60, 1400), 560);
}

QString CDlgBoxReport::GetReportText() const
{
    // toPlainText separates lines with "\n", and each becomes "\r\n". Lines "a" and "b" give
    // "a\r\nb", with no line end after the last line.
    return m_log->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void CDlgBoxReport::CopyReport() const
{
    QApplication::clipboard()->setText(GetReportText());
}

bool CDlgBoxReport::SaveReport(const QString& path)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Writes a UTF-8 byte order mark, then the text, then the final line end that
        // GetReportText leaves off.
        file.write("\xEF\xBB\xBF");
        file.write(GetReportText().toUtf8());
        file.write("\r\n");
        if (file.commit())
            return true;
    }
    // Both an open failure and a failed commit reach here. Without a sink the failure only shows
    // as the false result.
    if (m_sink)
        m_sink->ShowError(QStringLiteral("Не удалось записать файл \"%1\":\n%2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()),
                          GetErrorCaption());
    return false;
}

void CDlgBoxReport::OnSave()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить отчёт"), m_fileName,
                                                      QStringLiteral("Текстовый файл (*.txt)"));
    // An empty path means the user cancelled the file dialog.
    if (!path.isEmpty())
        SaveReport(path);
}

void CDlgBoxReport::OnPrint()
{
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Печать отчёта"));
    // Printing happens only when the print dialog is accepted, and FitReportToPage does the page
    // fitting.
    if (dlg.exec() == QDialog::Accepted)
        FitReportToPage(*m_log->document(), printer)->print(&printer);
}
