#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

class CBalloonTip;

// A number edit with a range, a step, a number of decimals and up to two special values shown
// as texts (one below the range, reached by stepping down from the minimum, one above it,
// reached by stepping up from the maximum). Every change of the text is validated: valid text is
// drawn in the palette's text colour, invalid text in red with a balloon that lists the allowed
// values.
class CEditReal : public QLineEdit
{
    Q_OBJECT
public:
    explicit CEditReal(QWidget* parent = nullptr);

    void SetRange(double minimum, double maximum);
    void SetStep(double step) { m_step = step; }
    // Also makes the display format ("%.<decimals>f").
    void SetDecimals(int decimals);
    // An empty text means that special value is absent. Texts are kept in upper case.
    void SetSpecials(const QString& text1, const QString& text2, double value1, double value2);

    double Minimum() const { return m_min; }
    double Maximum() const { return m_max; }
    double Step() const { return m_step; }
    int Decimals() const { return m_decimals; }
    const QString& DisplayFormat() const { return m_format; }

    // Shows the text of x: a special text when x is its value, else x in the display format.
    void SetRealValue(double x);
    bool IsValid() const { return m_valid; }
    // The value of the text; a number out of range is still its value, an empty text 0.
    double GetRealValue() const { return m_value; }
    // The value in the display format while valid, otherwise an empty text.
    QString GetRealText() const;

    void StepUp();
    void StepDown();
    // Validates the current text again (after the range or specials changed).
    void Revalidate();

    // What the balloon of invalid input says; empty while the input is valid.
    static QString BalloonTitle();
    const QString& BalloonText() const { return m_balloonText; }
    // The balloon shown while the user types invalid input; null until first shown.
    const CBalloonTip* Balloon() const { return m_balloon; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Validate(const QString& text);
    void ApplyColour();
    void ShowBalloon();
    void HideBalloon();
    bool Near(double a, double b) const;
    QString Format(double x) const;

    bool m_valid = false;
    double m_value = 0.0;
    double m_min = 0.0;
    double m_max = 0.0;
    QString m_special1;
    double m_specialValue1 = 0.0;
    QString m_special2;
    double m_specialValue2 = 0.0;
    double m_step = 0.0;
    int m_decimals = 0;
    QString m_format = QStringLiteral("%.0f");
    QColor m_invalidColour{255, 0, 0};
    QString m_balloonText;
    bool m_paintedInvalid = false;
    CBalloonTip* m_balloon = nullptr;
};
