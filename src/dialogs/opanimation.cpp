/*
 * Paints one of two looping clips with QPainter, advancing a frame counter from a QBasicTimer.
 * Open picks the clip and resets the frame, Play starts the timer from frame 0, and each tick
 * moves the frame on modulo the clip's frame count and asks for a repaint; paintEvent then draws
 * the picture for the current frame. Stop halts the timer and leaves the last frame on screen.
 */
#include "dialogs/opanimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>

namespace {
constexpr int kFrameMs = 90;
constexpr int kExchangeFrames = 16;
constexpr int kWaitFrames = 12;
}  // namespace

COpAnimation::COpAnimation(QWidget* parent) : QWidget(parent)
{
    // A fixed vertical policy keeps the height at sizeHint's 56 px while the width follows the
    // layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool COpAnimation::Open(int clip)
{
    // An unknown number, CLIP_NONE included, is refused and the current clip is kept.
    if (FrameCount(clip) == 0)
        return false;
    m_clip = clip;
    m_frame = 0;
    update();
    return true;
}

int COpAnimation::FrameCount(int clip)
{
    switch (clip) {
    case CLIP_EXCHANGE:
        return kExchangeFrames;
    case CLIP_WAIT:
        return kWaitFrames;
    default:
        return 0;
    }
}

void COpAnimation::Play()
{
    // Without an opened clip there is nothing to loop; this also keeps FrameCount(m_clip) nonzero
    // for the modulo in timerEvent.
    if (m_clip == CLIP_NONE)
        return;
    m_frame = 0;
    m_timer.start(kFrameMs, this);
    update();
}

void COpAnimation::Stop()
{
    m_timer.stop();
}

QSize COpAnimation::sizeHint() const
{
    return {280, 56};
}

void COpAnimation::timerEvent(QTimerEvent* event)
{
    // Timer events that are not this widget's own timer go to the base class.
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_frame = (m_frame + 1) % FrameCount(m_clip);
    update();
}

void COpAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_clip == CLIP_EXCHANGE)
        PaintExchange(p);
    else if (m_clip == CLIP_WAIT)
        PaintWait(p);
}

// A monitor on the left, a regulator box on the right, packets moving from one to the other.
void COpAnimation::PaintExchange(QPainter& p)
{
    const QPalette& pal = palette();
    const QColor ink = pal.color(QPalette::WindowText);
    const QColor accent = pal.color(QPalette::Highlight);
    const int h = height();
    const int cy = h / 2;
    // The picture scales with the height but no larger than 44 px: at the hinted 56 px height,
    // side is 44.
    const int side = qMin(h - 8, 44);
    const int cx = width() / 2;
    // The gap between the two boxes is at most 180 px and shrinks in a narrow widget.
    const int span = qMin(width() - 2 * side - 16, 180);
    const QRectF monitor(cx - span / 2.0 - side, cy - side / 2.0, side, side * 0.75);
    const QRectF regulator(cx + span / 2.0, cy - side / 2.0, side * 0.8, side);

    p.setPen(QPen(ink, 2));
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(monitor, 3, 3);
    p.drawLine(QPointF(monitor.center().x(), monitor.bottom()), QPointF(monitor.center().x(), monitor.bottom() + side * 0.15));
    p.drawLine(QPointF(monitor.center().x() - side * 0.25, monitor.bottom() + side * 0.15),
               QPointF(monitor.center().x() + side * 0.25, monitor.bottom() + side * 0.15));
    p.drawRoundedRect(regulator, 4, 4);
    p.setBrush(accent);
    p.drawEllipse(QRectF(regulator.left() + side * 0.15, regulator.top() + side * 0.15, side * 0.18, side * 0.18));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(regulator.left() + side * 0.15, regulator.top() + side * 0.45, side * 0.5, side * 0.3));

    const double x0 = monitor.right() + 6;
    const double x1 = regulator.left() - 6;
    p.setPen(QPen(ink, 1, Qt::DotLine));
    p.drawLine(QPointF(x0, cy), QPointF(x1, cy));
    p.setPen(Qt::NoPen);
    constexpr int kPackets = 4;
    for (int i = 0; i < kPackets; ++i) {
        // The four packets are a quarter loop apart: at frame 2, packet 1 is (2 + 4) / 16 = 0.375
        // of the way across; fmod wraps a packet back to the start once it passes the end.
        const double phase = std::fmod((m_frame + i * kExchangeFrames / double(kPackets)) / kExchangeFrames, 1.0);
        const double x = x0 + (x1 - x0) * phase;
        QColor c = accent;
        // Opacity follows a sine over the trip: 0.35 at both ends, full at the midpoint.
        c.setAlphaF(0.35 + 0.65 * std::sin(phase * M_PI));
        p.setBrush(c);
        p.drawRect(QRectF(x - 4, cy - 4, 8, 8));
    }
}

// A ring of dots, one of them bright, turning.
void COpAnimation::PaintWait(QPainter& p)
{
    const QColor accent = palette().color(QPalette::Highlight);
    const QPointF c(width() / 2.0, height() / 2.0);
    // The ring's radius leaves 8 px to the nearer edge: 20 px at the hinted 56 px height.
    const double r = qMin(width(), height()) / 2.0 - 8;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kWaitFrames; ++i) {
        // Dot 0 stands at the top; angles grow clockwise on screen because y points down.
        const double a = 2 * M_PI * i / kWaitFrames - M_PI / 2;
        // age is how many frames ago a dot was the bright one: at frame 3, dot 3 is fully opaque,
        // dot 2 has 11/12 and dot 4 only 1/12, which leaves a fading tail behind the bright dot.
        const int age = (m_frame - i + kWaitFrames) % kWaitFrames;
        QColor col = accent;
        col.setAlphaF(1.0 - age / double(kWaitFrames));
        p.setBrush(col);
        p.drawEllipse(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)), 3.5, 3.5);
    }
}
