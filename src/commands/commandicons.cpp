/*
 * Draws the icons of the main window commands with QPainter, so no image files are needed. Each
 * drawing places its shapes inside a unit square, with coordinates from 0 to 1, and takes a flag
 * d. Most colours pass through Ink or Stroke, which turn them grey when d is set. PainterFor maps
 * a command id to a drawing, often a lambda that combines helpers such as DrawDevice, DrawSheet,
 * DrawClock and DrawArrow. CommandIcon hands that drawing to MakePaintedIcon, or returns a null
 * icon for ids without one.
 */
#include "commands/commandicons.h"

#include "commands/commandids.h"
#include "widgets/paintedicon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// These are the palette shared by all drawings; any colour given to Ink becomes kGrey when the
// icon is drawn disabled.
const QColor kBlue(0x2f, 0x6b, 0xc0);
const QColor kDarkBlue(0x1f, 0x3f, 0x70);
const QColor kGreen(0x2e, 0x8b, 0x3a);
const QColor kRed(0xc8, 0x2a, 0x2a);
const QColor kAmber(0xe0, 0x9a, 0x1c);
const QColor kGrey(0x9a, 0x9a, 0x9a);
const QColor kPaper(0xfb, 0xfb, 0xf6);

// The hue is dropped entirely when disabled, not lightened, so every disabled stroke and fill that
// goes through here comes out the same grey.
QColor Ink(bool disabled, const QColor& color) { return disabled ? kGrey : color; }

// Widths are in the drawing's units, so the default 0.07 is 0.07 of the unit square's side. Round
// caps and joins give the short, thick strokes soft ends.
QPen Stroke(bool disabled, const QColor& color, qreal width = 0.07)
{
    return QPen(Ink(disabled, color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A regulator case: the device the data come from.
void DrawDevice(QPainter& p, bool d, const QRectF& r)
{
    // The outline and light fill take the caller's rect, so callers place and size the case. The
    // dark band inside is 64% wide and 28% high, set in 18% from the left and 20% from the top.
    // For the rect (0.08, 0.08, 0.6, 0.5) it starts at (0.188, 0.18) and is 0.384 by 0.14.
    p.setPen(Stroke(d, kDarkBlue, 0.05));
    p.setBrush(Ink(d, QColor(0xd8, 0xe4, 0xf4)));
    p.drawRoundedRect(r, 0.06, 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink(d, kDarkBlue));
    p.drawRect(QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.2, r.width() * 0.64, r.height() * 0.28));
}

void DrawArrow(QPainter& p, bool d, const QColor& color, QPointF from, QPointF to)
{
    p.setPen(Stroke(d, color, 0.1));
    p.drawLine(from, to);
    // dir is the unit direction from `from` to `to`, and normal is its perpendicular. From (0.74,
    // 0.36) to (0.74, 0.86) gives dir (0, 1) and normal (-1, 0).
    const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    // The head's tip lies 0.08 beyond `to` and its base 0.14 behind it, 0.28 wide. The tip
    // therefore reaches past the shaft's round cap, which ends 0.05 beyond `to`.
    head.moveTo(to + dir * 0.08);
    head.lineTo(to - dir * 0.14 + normal * 0.14);
    head.lineTo(to - dir * 0.14 - normal * 0.14);
    head.closeSubpath();
    // The head is filled with no pen, so it gets no outline of its own.
    p.setPen(Qt::NoPen);
    p.setBrush(Ink(d, color));
    p.drawPath(head);
}

void DrawSheet(QPainter& p, bool d, const QRectF& r)
{
    p.setPen(Stroke(d, kDarkBlue, 0.05));
    // The fill does not go through Ink: a disabled sheet gets light grey paper instead of kGrey,
    // so its grey rule lines still show against it.
    p.setBrush(d ? QColor(0xee, 0xee, 0xee) : kPaper);
    p.drawRect(r);
    p.setPen(Stroke(d, kBlue, 0.04));
    // The three rule lines sit at 1/4.5, 2/4.5 and 3/4.5 of the height, inset 0.08 from each side.
    // A sheet 0.76 high starting at 0.08 gets lines at about 0.25, 0.42 and 0.59.
    for (int i = 1; i <= 3; ++i) {
        const qreal y = r.top() + r.height() * i / 4.5;
        p.drawLine(QPointF(r.left() + 0.08, y), QPointF(r.right() - 0.08, y));
    }
}

void DrawClock(QPainter& p, bool d, const QPointF& c, qreal radius)
{
    p.setPen(Stroke(d, kDarkBlue, 0.06));
    p.setBrush(d ? QColor(0xee, 0xee, 0xee) : kPaper);
    p.drawEllipse(c, radius, radius);
    p.setPen(Stroke(d, kDarkBlue, 0.06));
    // The y axis points down, so the first hand, 0.7 of the radius long, points up, and the
    // second, half the radius long, points right.
    p.drawLine(c, c + QPointF(0, -radius * 0.7));
    p.drawLine(c, c + QPointF(radius * 0.5, 0));
}

void DrawDatabase(QPainter& p, bool d)
{
    p.setPen(Stroke(d, kDarkBlue, 0.05));
    p.setBrush(Ink(d, QColor(0xe7, 0xc2, 0x6a)));
    QPainterPath body;
    body.moveTo(0.18, 0.22);
    body.lineTo(0.18, 0.78);
    // arcTo starts at the rect's left middle, (0.18, 0.78), where the side line ended. It sweeps
    // 180 degrees through the bottom to (0.82, 0.78). The open path is closed by the fill along y
    // 0.22, and the top ellipse drawn next covers that edge.
    body.arcTo(QRectF(0.18, 0.68, 0.64, 0.2), 180, 180);
    body.lineTo(0.82, 0.22);
    p.drawPath(body);
    p.drawEllipse(QRectF(0.18, 0.12, 0.64, 0.2));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, unlike arcTo above, hence 180 * 16. The two lower
    // half-ellipses mark the layers of the cylinder.
    p.drawArc(QRectF(0.18, 0.34, 0.64, 0.2), 180 * 16, 180 * 16);
    p.drawArc(QRectF(0.18, 0.52, 0.64, 0.2), 180 * 16, 180 * 16);
}

void DrawValve(QPainter& p, bool d)
{
    p.setPen(Stroke(d, kDarkBlue, 0.05));
    p.setBrush(Ink(d, kBlue));
    // The two triangles meet at (0.5, 0.65), where the stem drawn after the body rises to the red
    // rounded bar at 0.12.
    QPainterPath bowtie;
    bowtie.moveTo(0.12, 0.45);
    bowtie.lineTo(0.5, 0.65);
    bowtie.lineTo(0.88, 0.45);
    bowtie.lineTo(0.88, 0.85);
    bowtie.lineTo(0.5, 0.65);
    bowtie.lineTo(0.12, 0.85);
    bowtie.closeSubpath();
    p.drawPath(bowtie);
    p.setPen(Stroke(d, kDarkBlue, 0.07));
    p.drawLine(QPointF(0.5, 0.65), QPointF(0.5, 0.25));
    p.setBrush(Ink(d, kRed));
    p.drawRoundedRect(QRectF(0.3, 0.12, 0.4, 0.13), 0.05, 0.05);
}

void DrawCheck(QPainter& p, bool d)
{
    // The second case is drawn later and so lies over the first; the green tick goes over both in
    // the lower right.
    DrawDevice(p, d, QRectF(0.08, 0.08, 0.6, 0.52));
    DrawDevice(p, d, QRectF(0.3, 0.3, 0.6, 0.52));
    p.setPen(Stroke(d, kGreen, 0.12));
    QPainterPath tick;
    tick.moveTo(0.42, 0.72);
    tick.lineTo(0.56, 0.86);
    tick.lineTo(0.92, 0.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void DrawInfo(QPainter& p, bool d)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Ink(d, kBlue));
    // The dot and bar are plain white, not passed through Ink, so a disabled icon shows white
    // marks on grey.
    p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0.5, 0.28), 0.07, 0.07);
    p.drawRoundedRect(QRectF(0.43, 0.42, 0.14, 0.38), 0.04, 0.04);
}

void DrawMagnifier(QPainter& p, bool d)
{
    p.setPen(Stroke(d, kDarkBlue, 0.08));
    p.setBrush(d ? QColor(0xee, 0xee, 0xee) : kPaper);
    p.drawEllipse(QPointF(0.42, 0.42), 0.26, 0.26);
    p.setPen(Stroke(d, kDarkBlue, 0.14));
    p.drawLine(QPointF(0.62, 0.62), QPointF(0.88, 0.88));
}

void DrawWindows(QPainter& p, bool d)
{
    // Each window gets a title band 0.1 high; the second window is drawn later and so covers part
    // of the first.
    for (const QRectF& r : {QRectF(0.1, 0.12, 0.6, 0.5), QRectF(0.3, 0.38, 0.6, 0.5)}) {
        p.setPen(Stroke(d, kDarkBlue, 0.05));
        p.setBrush(d ? QColor(0xee, 0xee, 0xee) : kPaper);
        p.drawRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink(d, kBlue));
        p.drawRect(QRectF(r.left(), r.top(), r.width(), 0.1));
    }
}

void DrawPrinter(QPainter& p, bool d)
{
    // The sheet is drawn first, so the printer body from y 0.42 covers the sheet's bottom up to
    // 0.48. The output sheet below is drawn last, over the body.
    DrawSheet(p, d, QRectF(0.28, 0.08, 0.44, 0.4));
    p.setPen(Stroke(d, kDarkBlue, 0.05));
    p.setBrush(Ink(d, QColor(0x8a, 0x96, 0xa8)));
    p.drawRoundedRect(QRectF(0.1, 0.42, 0.8, 0.34), 0.06, 0.06);
    p.setBrush(d ? QColor(0xee, 0xee, 0xee) : kPaper);
    p.drawRect(QRectF(0.28, 0.66, 0.44, 0.24));
}

void DrawCopy(QPainter& p, bool d)
{
    DrawSheet(p, d, QRectF(0.1, 0.08, 0.5, 0.6));
    DrawSheet(p, d, QRectF(0.4, 0.32, 0.5, 0.6));
}

void DrawSaveToFile(QPainter& p, bool d)
{
    p.setPen(Stroke(d, kDarkBlue, 0.05));
    p.setBrush(Ink(d, kGreen));
    p.drawRoundedRect(QRectF(0.1, 0.1, 0.8, 0.8), 0.08, 0.08);
    p.setBrush(d ? QColor(0xee, 0xee, 0xee) : kPaper);
    p.drawRect(QRectF(0.25, 0.1, 0.5, 0.3));
    // darker(140) gives the save lines a deeper green than the body. When disabled, Stroke turns
    // them kGrey anyway.
    p.setPen(Stroke(d, kGreen.darker(140), 0.05));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(0.25, 0.56 + i * 0.1), QPointF(0.75, 0.56 + i * 0.1));
}

// Several ids share one drawing, e.g. ID_FILE_SAVE_CUR and ID_FILE_SAVE. Plain drawing functions
// and lambdas without captures both serve as the result. The default case returns an empty
// IconPainter, which CommandIcon tests for.
IconPainter PainterFor(int id)
{
    switch (id) {
    case ID_BUTTON_READ_CUR:
    case ID_BUTTON_READ_CUR_PAR:
        // Read commands show a green arrow pointing down, away from the device or sheet.
        // ID_BUTTON_WRITE_CUR instead puts the device at the bottom with a red arrow pointing up
        // at it.
        return [](QPainter& p, bool d) {
            DrawDevice(p, d, QRectF(0.08, 0.08, 0.6, 0.5));
            DrawArrow(p, d, kGreen, QPointF(0.74, 0.36), QPointF(0.74, 0.86));
        };
    case ID_BUTTON_READ_ARCH_H:
        return [](QPainter& p, bool d) {
            DrawSheet(p, d, QRectF(0.08, 0.08, 0.56, 0.76));
            DrawArrow(p, d, kGreen, QPointF(0.78, 0.3), QPointF(0.78, 0.84));
        };
    case ID_BUTTON_READ_PARAM:
        return [](QPainter& p, bool d) {
            DrawDevice(p, d, QRectF(0.08, 0.08, 0.6, 0.5));
            p.setPen(Stroke(d, kAmber, 0.09));
            p.drawEllipse(QPointF(0.36, 0.76), 0.13, 0.13);
            DrawArrow(p, d, kGreen, QPointF(0.78, 0.4), QPointF(0.78, 0.86));
        };
    case ID_BUTTON_READ_ALL:
        return [](QPainter& p, bool d) {
            DrawSheet(p, d, QRectF(0.08, 0.08, 0.44, 0.6));
            DrawSheet(p, d, QRectF(0.24, 0.2, 0.44, 0.6));
            DrawArrow(p, d, kGreen, QPointF(0.82, 0.3), QPointF(0.82, 0.86));
        };
    case ID_BUTTON_SET_DIAP_RD:
        return [](QPainter& p, bool d) {
            // The red band covers the top 0.16 of the sheet, over its border, since it is drawn
            // with no pen.
            DrawSheet(p, d, QRectF(0.08, 0.12, 0.84, 0.76));
            p.setPen(Qt::NoPen);
            p.setBrush(Ink(d, kRed));
            p.drawRect(QRectF(0.08, 0.12, 0.84, 0.16));
        };
    case ID_BUTTON_WRITE_CUR:
        return [](QPainter& p, bool d) {
            DrawDevice(p, d, QRectF(0.08, 0.42, 0.6, 0.5));
            DrawArrow(p, d, kRed, QPointF(0.78, 0.6), QPointF(0.78, 0.12));
        };
    case ID_BUTTON_VISIT_REPORT:
        return [](QPainter& p, bool d) {
            DrawSheet(p, d, QRectF(0.1, 0.06, 0.6, 0.84));
            // This is the same tick shape as DrawCheck, moved to sit over the sheet's lower right
            // corner.
            p.setPen(Stroke(d, kGreen, 0.12));
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(0.46, 0.7);
            tick.lineTo(0.6, 0.84);
            tick.lineTo(0.94, 0.46);
            p.drawPath(tick);
        };
    case ID_BUTTON_PARAM_HISTORY:
        return [](QPainter& p, bool d) {
            DrawSheet(p, d, QRectF(0.08, 0.08, 0.56, 0.76));
            DrawClock(p, d, QPointF(0.66, 0.66), 0.26);
        };
    case ID_FILE_SAVE_CUR:
    case ID_FILE_SAVE:
        return DrawSaveToFile;
    case ID_EDIT_COPY:
        return DrawCopy;
    case ID_EDIT_FIND:
    case ID_EDIT_REPEAT:
        return DrawMagnifier;
    case ID_WINDOW_MANAGER:
    case ID_WINDOW_NEW:
        return DrawWindows;
    case ID_BUTTON_TIME_SYNC:
        return [](QPainter& p, bool d) {
            DrawClock(p, d, QPointF(0.46, 0.5), 0.36);
            // From (0.7, 0.9) to (0.9, 0.7) the arrow points up and to the right, beside the
            // clock.
            DrawArrow(p, d, kGreen, QPointF(0.7, 0.9), QPointF(0.9, 0.7));
        };
    case ID_BUTTON_TIME_SYNC_FULL:
        return [](QPainter& p, bool d) {
            DrawSheet(p, d, QRectF(0.06, 0.06, 0.5, 0.6));
            DrawClock(p, d, QPointF(0.62, 0.62), 0.3);
        };
    case ID_BUTTON_SET_NET_ADDR:
        return [](QPainter& p, bool d) {
            DrawDevice(p, d, QRectF(0.2, 0.1, 0.6, 0.48));
            p.setPen(Stroke(d, kDarkBlue, 0.06));
            p.drawLine(QPointF(0.5, 0.58), QPointF(0.5, 0.78));
            p.drawLine(QPointF(0.1, 0.86), QPointF(0.9, 0.86));
        };
    case ID_BUTTON_SET_PARAM_COM:
    case ID_BUTTON_SET_PARAM_COM_STD:
        return [](QPainter& p, bool d) {
            p.setPen(Stroke(d, kDarkBlue, 0.05));
            p.setBrush(Ink(d, QColor(0x8a, 0x96, 0xa8)));
            QPainterPath plug;
            plug.moveTo(0.1, 0.3);
            plug.lineTo(0.9, 0.3);
            plug.lineTo(0.78, 0.7);
            plug.lineTo(0.22, 0.7);
            plug.closeSubpath();
            p.drawPath(plug);
            p.setPen(Qt::NoPen);
            p.setBrush(Ink(d, kDarkBlue));
            // The upper row has five pins at x 0.26 to 0.74 and the lower row four at x 0.32 to
            // 0.68, both spaced 0.12. The lower row starts 0.06 further right, so its pins fall
            // between those above.
            for (int i = 0; i < 5; ++i)
                p.drawEllipse(QPointF(0.26 + i * 0.12, 0.42), 0.035, 0.035);
            for (int i = 0; i < 4; ++i)
                p.drawEllipse(QPointF(0.32 + i * 0.12, 0.57), 0.035, 0.035);
        };
    case ID_BUTTON_CTRL_FLAP:
        return DrawValve;
    case ID_BUTTON_CHECK_STAT_DEV:
        return DrawCheck;
    case ID_NET_CHECK_LINK:
        return [](QPainter& p, bool d) {
            DrawDevice(p, d, QRectF(0.08, 0.38, 0.46, 0.5));
            p.setPen(Stroke(d, kGreen, 0.07));
            p.setBrush(Qt::NoBrush);
            for (int i = 1; i <= 3; ++i) {
                const double r = 0.12 * i;
                // There are three quarter arcs of radius 0.12, 0.24 and 0.36, all centred on
                // (0.56, 0.4). Each runs from 0 to 90 degrees, which is the upper right quarter,
                // so they spread away from the device's top right corner.
                p.drawArc(QRectF(0.56 - r, 0.4 - r, 2 * r, 2 * r), 0, 90 * 16);
            }
        };
    case ID_NET_SCAN:
        return [](QPainter& p, bool d) {
            p.setPen(Stroke(d, kDarkBlue, 0.09));
            p.setBrush(Ink(d, QColor(0xd8, 0xe8, 0xf8)));
            // This differs from DrawMagnifier by a thicker rim and handle and a light blue lens.
            p.drawEllipse(QRectF(0.1, 0.1, 0.52, 0.52));
            p.setPen(Stroke(d, kDarkBlue, 0.16));
            p.drawLine(QPointF(0.58, 0.58), QPointF(0.88, 0.88));
        };
    case ID_DB_CTRL_NEW:
        return [](QPainter& p, bool d) {
            DrawDatabase(p, d);
            p.setPen(Stroke(d, kGreen, 0.12));
            // Two crossing strokes centred at (0.74, 0.74) make a green plus over the database's
            // lower right.
            p.drawLine(QPointF(0.74, 0.56), QPointF(0.74, 0.92));
            p.drawLine(QPointF(0.56, 0.74), QPointF(0.92, 0.74));
        };
    case ID_DB_CTRL_OPEN:
    case ID_FILE_OPEN:
        return [](QPainter& p, bool d) {
            DrawDatabase(p, d);
            DrawArrow(p, d, kBlue, QPointF(0.6, 0.86), QPointF(0.9, 0.56));
        };
    case ID_FILE_NEW:
        return [](QPainter& p, bool d) { DrawSheet(p, d, QRectF(0.16, 0.08, 0.68, 0.84)); };
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT:
        return DrawPrinter;
    case ID_APP_ABOUT:
        return DrawInfo;
    case ID_FILE_CLOSE:
    case ID_APP_EXIT:
        // Close and exit share a red cross; since it goes through Stroke, the disabled form is
        // grey.
        return [](QPainter& p, bool d) {
            p.setPen(Stroke(d, kRed, 0.14));
            p.drawLine(QPointF(0.22, 0.22), QPointF(0.78, 0.78));
            p.drawLine(QPointF(0.78, 0.22), QPointF(0.22, 0.78));
        };
    default:
        return {};
    }
}

} // namespace

QIcon CommandIcon(int id)
{
    // The painter is moved into MakePaintedIcon because it is not used afterwards. An id without a
    // drawing gets a null QIcon.
    IconPainter painter = PainterFor(id);
    return painter ? MakePaintedIcon(std::move(painter)) : QIcon();
}
