/*
 * Draws a state lamp with its caption. The state indexes a list of colours, the colour picks a
 * tint, and paintEvent fills a 16-pixel circle with a radial gradient of that tint. The lamp sits
 * at the left edge, or at the right edge when the caption is on the left, and the caption fills
 * the rest of the width.
 */
#include "widgets/ledbutton.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr int kCaptionGap = 5;

QColor LampColour(CLedButton::ELedColour colour)
{
    switch (colour) {
    case CLedButton::LED_RED: return QColor(230, 30, 30);
    case CLedButton::LED_BLUE: return QColor(30, 90, 235);
    case CLedButton::LED_GREEN: return QColor(20, 190, 40);
    case CLedButton::LED_GREY: break;
    }
    // LED_GREY and any value outside the enum fall through to grey.
    return QColor(160, 160, 160);
}

} // namespace

CLedButton::CLedButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CLedButton::SetStateColours(std::vector<ELedColour> colours)
{
    if (colours.empty())
        return;
    m_colours = std::move(colours);
    // A state past the new count goes back to 0, so GetLedColour still names a listed colour; an
    // empty list is ignored, so at least one state remains.
    if (m_state >= GetStateCount())
        m_state = 0;
    update();
}

CLedButton::ELedColour CLedButton::GetStateColour(int state) const
{
    return state >= 0 && state < GetStateCount() ? m_colours[size_t(state)] : LED_GREY;
}

void CLedButton::SetLedState(int state)
{
    if (state < 0 || state >= GetStateCount() || state == m_state)
        return;
    m_state = state;
    // Only the lamp is repainted; the caption does not depend on the state.
    update(LedRect());
}

void CLedButton::SetCaptionLeft(bool left)
{
    if (m_captionLeft == left)
        return;
    m_captionLeft = left;
    updateGeometry();
    update();
}

QSize CLedButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int textWidth = text().isEmpty() ? 0 : kCaptionGap + fm.horizontalAdvance(text());
    // A caption 40 pixels wide gives 16 + 5 + 40 = 61 wide; the height is the larger of 16 and the
    // font height, plus 2.
    return {kLedSize + textWidth, qMax(kLedSize, fm.height()) + 2};
}

QSize CLedButton::minimumSizeHint() const { return sizeHint(); }

QRect CLedButton::LedRect() const
{
    const int top = (height() - kLedSize) / 2;
    const int left = m_captionLeft ? width() - kLedSize : 0;
    return {left, top, kLedSize, kLedSize};
}

void CLedButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The 1.5 inset keeps the 1-pixel outline inside the 16-pixel square; the highlight sits 2
    // pixels up and left of the centre.
    const QRectF lamp = QRectF(LedRect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor colour = LampColour(GetLedColour());
    QRadialGradient glow(lamp.center() - QPointF(2, 2), lamp.width() * 0.7);
    glow.setColorAt(0.0, colour.lighter(190));
    glow.setColorAt(0.5, colour);
    glow.setColorAt(1.0, colour.darker(150));
    p.setBrush(glow);
    p.setPen(QPen(colour.darker(220), 1.0));
    p.drawEllipse(lamp);

    if (text().isEmpty())
        return;
    QRect textRect = rect();
    if (m_captionLeft)
        textRect.setRight(width() - kLedSize - kCaptionGap);
    else
        textRect.setLeft(kLedSize + kCaptionGap);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const Qt::Alignment align = Qt::AlignVCenter | (m_captionLeft ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(textRect, int(align), text());
}
