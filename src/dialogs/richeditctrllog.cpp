/*
 * A read-only text view without undo that only grows at its end. AppendLogLine inserts each line
 * with its own colours at the document's end and scrolls there; the default colours, taken from
 * the palette at construction or set by SetDefaultColors, serve the one-argument overload.
 */
#include "dialogs/richeditctrllog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextCursor>

CRichEditCtrlLog::CRichEditCtrlLog(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_textColor = palette().color(QPalette::Text);
    m_backColor = palette().color(QPalette::Base);
}

void CRichEditCtrlLog::SetLogFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // When the system cannot give a fixed-pitch face for this request, the system's fixed font is
    // used instead; either way the widget's current point size is kept.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(this->font().pointSizeF());
    setFont(font);
    // The document's default font is set as well, so inserted text without a font of its own uses
    // it.
    document()->setDefaultFont(font);
}

void CRichEditCtrlLog::SetDefaultColors(const QColor& text, const QColor& background)
{
    m_textColor = text;
    m_backColor = background;
}

void CRichEditCtrlLog::AppendLogLine(const QString& text, const QColor& textColor, const QColor& backColor)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(textColor);
    format.setBackground(backColor);
    // Line breaks inside a line come from "\r\n" pairs; the document keeps one break each.
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // m_firstLine keeps a break from going before the very first line, so the log does not open
    // with an empty line.
    if (m_firstLine)
        m_firstLine = false;
    else
        body.prepend(u'\n');
    cursor.insertText(body, format);
    // With no wrapping, putting the cursor at the start of the last line scrolls the view back to
    // the left edge.
    cursor.movePosition(QTextCursor::StartOfLine);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
