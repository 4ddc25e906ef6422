/*
 * Keeps a number edit's value, validity, colour and balloon in step with its text. Every text
 * change goes through Validate, which tries the special texts, then the locale and C number
 * formats, then the range. SetRealValue and the arrow-key steps only set text and revalidate, so
 * they take the same path.
 */
#include "widgets/editreal.h"

#include "widgets/balloontip.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>

CEditReal::CEditReal(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CEditReal::Validate);
    // Runs for the empty initial text, so a new edit starts invalid and red.
    Validate(text());
}

void CEditReal::SetRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void CEditReal::SetDecimals(int decimals)
{
    m_decimals = std::max(0, decimals);
    m_format = QString::asprintf("%%.%uf", static_cast<unsigned>(m_decimals));
}

void CEditReal::SetSpecials(const QString& text1, const QString& text2, double value1, double value2)
{
    m_special1 = text1.toUpper();
    m_special2 = text2.toUpper();
    m_specialValue1 = value1;
    m_specialValue2 = value2;
}

bool CEditReal::Near(double a, double b) const
{
    // Equal within a tenth of the last shown place: with 2 decimals the tolerance is 0.001, so
    // 4.9995 counts as 5.
    return std::fabs(a - b) < std::pow(10.0, -(m_decimals + 1));
}

QString CEditReal::Format(double x) const
{
    return QString::asprintf(m_format.toLatin1().constData(), x);
}

void CEditReal::SetRealValue(double x)
{
    if (!m_special1.isEmpty() && Near(x, m_specialValue1))
        setText(m_special1);
    else if (!m_special2.isEmpty() && Near(x, m_specialValue2))
        setText(m_special2);
    else
        setText(Format(x));
    // The same text again is no change; the range may have changed meanwhile.
    Revalidate();
}

QString CEditReal::GetRealText() const
{
    return m_valid ? Format(m_value) : QString();
}

void CEditReal::Revalidate()
{
    Validate(text());
}

void CEditReal::Validate(const QString& raw)
{
    const QString trimmed = raw.trimmed();
    bool valid = false;
    double value = 0.0;
    if (!trimmed.isEmpty()) {
        const QString upper = trimmed.toUpper();
        if (!m_special1.isEmpty() && upper == m_special1) {
            value = m_specialValue1;
            valid = true;
        } else if (!m_special2.isEmpty() && upper == m_special2) {
            value = m_specialValue2;
            valid = true;
        } else {
            // The user's locale first (a decimal comma in Russian), then the point the edit shows.
            QLocale locale;
            // Group separators are refused, so "1,5" in the C locale fails rather than being read
            // with grouping.
            locale.setNumberOptions(QLocale::RejectGroupSeparator);
            bool parsed = false;
            value = locale.toDouble(trimmed, &parsed);
            if (!parsed) {
                QLocale c = QLocale::c();
                c.setNumberOptions(QLocale::RejectGroupSeparator);
                value = c.toDouble(trimmed, &parsed);
            }
            // Unparsed, infinite or NaN text keeps the value 0, but an out-of-range number keeps
            // its value: 12 with range 0..10 is stored as 12 and marked invalid.
            if (!parsed || !std::isfinite(value))
                value = 0.0;
            valid = parsed && std::isfinite(value) && value >= m_min && value <= m_max;
        }
    }
    m_value = value;
    m_valid = valid;
    ApplyColour();
    // The balloon text is cleared only here; while the input is invalid, ShowBalloon rebuilds it
    // even when no balloon is shown.
    if (m_valid) {
        m_balloonText.clear();
        HideBalloon();
    } else {
        ShowBalloon();
    }
}

void CEditReal::ApplyColour()
{
    // The palette changes only when validity flips, not on each key of valid typing.
    if (m_paintedInvalid == !m_valid)
        return;
    m_paintedInvalid = !m_valid;
    if (m_valid) {
        // Valid text takes the text colour of the look in use, whatever look comes later.
        setPalette(QPalette());
    } else {
        QPalette pal;
        pal.setColor(QPalette::Text, m_invalidColour);
        setPalette(pal);
    }
    update();
}

QString CEditReal::BalloonTitle()
{
    return QStringLiteral("Допустимые значения:");
}

void CEditReal::ShowBalloon()
{
    // For example, range 0..10 with 1 decimal and a special AUTO gives one line with 0.0 and 10.0,
    // then a line "- AUTO".
    m_balloonText = QStringLiteral("- от ") + Format(m_min) + QStringLiteral(" до ") + Format(m_max);
    if (!m_special1.isEmpty())
        m_balloonText += QStringLiteral("\n- ") + m_special1;
    if (!m_special2.isEmpty())
        m_balloonText += QStringLiteral("\n- ") + m_special2;
    // Only while the user types into it: a page filled with stored values shows no balloons.
    if (!isVisible() || !hasFocus())
        return;
    if (!m_balloon)
        m_balloon = new CBalloonTip(this);
    m_balloon->ShowUnder(BalloonTitle(), m_balloonText);
}

void CEditReal::HideBalloon()
{
    if (m_balloon)
        m_balloon->hide();
}

void CEditReal::StepUp()
{
    double next = m_value;
    // Stepping up runs from special1 to the minimum, up to the maximum by the step, then to
    // special2, and stops there. With range 0..10, step 3 and specials at -1 and 100: -1 goes to
    // 0, 9 goes to 10, 10 goes to 100, and 100 stays.
    if (m_valid) {
        if (!m_special2.isEmpty() && Near(m_value, m_specialValue2))
            return;
        if (!m_special1.isEmpty() && Near(m_value, m_specialValue1))
            next = m_min;
        else if (Near(m_value, m_max)) {
            if (m_special2.isEmpty())
                return;
            next = m_specialValue2;
        } else {
            // A step past the maximum stops at it, so that the arrows never make a value invalid.
            next = std::min(m_value + m_step, m_max);
        }
    } else {
        next = !m_special1.isEmpty() ? m_specialValue1 : m_min;
    }
    SetRealValue(next);
}

void CEditReal::StepDown()
{
    // Mirror of StepUp: special2 goes to the maximum, the minimum goes to special1, and special1
    // stays; invalid text jumps to special2 or the maximum.
    double next = m_value;
    if (m_valid) {
        if (!m_special1.isEmpty() && Near(m_value, m_specialValue1))
            return;
        if (!m_special2.isEmpty() && Near(m_value, m_specialValue2))
            next = m_max;
        else if (Near(m_value, m_min)) {
            if (m_special1.isEmpty())
                return;
            next = m_specialValue1;
        } else {
            next = std::max(m_value - m_step, m_min);
        }
    } else {
        next = !m_special2.isEmpty() ? m_specialValue2 : m_max;
    }
    SetRealValue(next);
}

void CEditReal::keyPressEvent(QKeyEvent* event)
{
    // Up and Down step the value instead of moving the cursor; a read-only edit passes them on to
    // QLineEdit.
    if (event->key() == Qt::Key_Up && !isReadOnly()) {
        StepUp();
        return;
    }
    if (event->key() == Qt::Key_Down && !isReadOnly()) {
        StepDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CEditReal::focusOutEvent(QFocusEvent* event)
{
    // The balloon is its own window, so it is hidden when focus leaves; it returns on the next
    // invalid change made with focus.
    HideBalloon();
    QLineEdit::focusOutEvent(event);
}

void CEditReal::hideEvent(QHideEvent* event)
{
    HideBalloon();
    QLineEdit::hideEvent(event);
}
