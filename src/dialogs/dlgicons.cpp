/*
 * Draws 32x32 toolbar icons with QPainter on transparent pixmaps: a clock and four valve (flap)
 * variants. Colours are taken from the supplied palette, so the icons follow the current theme.
 * MakeFlapIcon reduces the EFlapImage value to two flags, direction and full-or-percent, then
 * draws the shared valve body under an arrow that depends on them.
 */
#include "dialogs/dlgicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

constexpr int kSide = 32;

QPixmap Canvas()
{
    QPixmap pm(kSide, kSide);
    pm.fill(Qt::transparent);
    return pm;
}

// A valve body (two triangles meeting at the middle) with its stem.
void DrawValve(QPainter& p, const QColor& ink)
{
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(4, 18);
    body.lineTo(16, 24);
    body.lineTo(4, 30);
    body.closeSubpath();
    body.moveTo(28, 18);
    body.lineTo(16, 24);
    body.lineTo(28, 30);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(16, 24), QPointF(16, 14));
}

// An arrow up (open) or down (close) above the valve, full or with a percent sign.
void DrawStroke(QPainter& p, bool open, bool full, const QColor& accent)
{
    p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An up arrow runs from y 12 to a tip at y 2, and a down arrow the reverse. dir places the two
    // barbs 4 px behind the tip: at y 6 for up, at y 8 for down.
    const qreal tip = open ? 2 : 12;
    const qreal tail = open ? 12 : 2;
    const qreal dir = open ? 1 : -1;
    p.drawLine(QPointF(9, tail), QPointF(9, tip));
    p.drawLine(QPointF(9, tip), QPointF(5, tip + 4 * dir));
    p.drawLine(QPointF(9, tip), QPointF(13, tip + 4 * dir));
    if (full) {
        // A full stroke caps the arrow with a bar just beyond its tip: y 1 for open, y 13 for
        // close.
        p.drawLine(QPointF(4, open ? 1 : 13), QPointF(14, open ? 1 : 13));
        return;
    }
    // A small percent sign on the right.
    p.setPen(QPen(accent, 1.6));
    p.drawEllipse(QPointF(20, 4), 1.8, 1.8);
    p.drawEllipse(QPointF(27, 10), 1.8, 1.8);
    p.drawLine(QPointF(28, 2), QPointF(19, 12));
}

}  // namespace

QIcon MakeClockIcon(const QPalette& pal)
{
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = pal.color(QPalette::ButtonText);
    p.setPen(QPen(ink, 2));
    p.setBrush(pal.color(QPalette::Base));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // i takes the values 0, 3, 6 and 9, giving four ticks at 0, 90, 180 and 270 degrees. save and
    // restore make each rotation start from the unrotated painter.
    for (int i = 0; i < 12; i += 3) {
        p.save();
        p.translate(16, 16);
        p.rotate(30.0 * i);
        p.drawLine(QPointF(0, -11), QPointF(0, -9));
        p.restore();
    }
    p.setPen(QPen(pal.color(QPalette::Highlight), 2.4, Qt::SolidLine, Qt::RoundCap));
    // One hand points straight up to (16, 8) and a second one runs down to the right.
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(22, 19));
    return QIcon(pm);
}

QIcon MakeFlapIcon(EFlapImage image, const QPalette& pal)
{
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawValve(p, pal.color(QPalette::ButtonText));
    // For example, CloseFull gives open false and full true: a down arrow capped at y 13.
    const bool open = image == EFlapImage::OpenFull || image == EFlapImage::OpenPercent;
    const bool full = image == EFlapImage::OpenFull || image == EFlapImage::CloseFull;
    DrawStroke(p, open, full, pal.color(QPalette::Highlight));
    return QIcon(pm);
}
