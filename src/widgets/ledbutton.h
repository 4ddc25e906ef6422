#pragma once

#include <QAbstractButton>
#include <QColor>

#include <vector>

// A flag shown as a small lamp: a drawn 16 x 16 LED coloured by its state, with its caption to
// the right (or to the left). Clicking it changes nothing.
class CLedButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum ELedColour : int
    {
        LED_GREY = 0,
        LED_RED,
        LED_BLUE,
        LED_GREEN,
    };
    static constexpr int kLedSize = 16;

    explicit CLedButton(const QString& caption, QWidget* parent = nullptr);

    // One colour per state; the number of colours is the number of states. Two by default:
    // state 0 grey, state 1 green.
    void SetStateColours(std::vector<ELedColour> colours);
    int GetStateCount() const { return int(m_colours.size()); }
    ELedColour GetStateColour(int state) const;

    // Shows the state; a state outside the range is ignored, the same state draws nothing anew.
    void SetLedState(int state);
    int GetLedState() const { return m_state; }
    // The colour the lamp shows now.
    ELedColour GetLedColour() const { return GetStateColour(m_state); }

    void SetCaptionLeft(bool left);
    bool IsCaptionLeft() const { return m_captionLeft; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect LedRect() const;

    std::vector<ELedColour> m_colours{LED_GREY, LED_GREEN};
    int m_state = 0;
    bool m_captionLeft = false;
};
