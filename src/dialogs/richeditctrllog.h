#pragma once

#include <QColor>
#include <QTextEdit>

// A read-only log: lines appended one by one, each with its text and background colour.
class CRichEditCtrlLog : public QTextEdit
{
    Q_OBJECT
public:
    explicit CRichEditCtrlLog(QWidget* parent = nullptr);

    // A fixed-pitch face ("Courier New" where it exists), so box-drawn tables line up.
    void SetLogFont();
    void SetDefaultColors(const QColor& text, const QColor& background);
    QColor GetDefaultTextColor() const { return m_textColor; }
    QColor GetDefaultBackColor() const { return m_backColor; }

    // Appends a line; every line but the first goes after a line break. The view follows
    // the end.
    void AppendLogLine(const QString& text, const QColor& textColor, const QColor& backColor);
    void AppendLogLine(const QString& text) { AppendLogLine(text, m_textColor, m_backColor); }

private:
    QColor m_textColor;
    QColor m_backColor;
    bool m_firstLine = true;
};
