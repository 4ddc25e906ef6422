/*
 * Draws the tree's six images and the toolbar's three in code on a 16-unit grid. TreeImage and
 * ToolImage each hand MakePaintedIcon a painter callback that takes a flag for the disabled state.
 * The callback scales the painter by 1/16, so the drawings, laid out from 0 to 16, fill a 1 x 1
 * area of the painter's coordinates. A tree image takes its shape from the index modulo 3 and its
 * palette from whether the index is a fault image. Shade greys every colour the same way for a
 * disabled button.
 */
#include "tree/treeicons.h"

#include "widgets/paintedicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// The drawings use a 16 x 16 grid; lines sit on half units so that they fall on whole pixels
// at 100 % and 200 %.
constexpr qreal GRID = 16.0;

// Five colours of one palette: light, mid and dark fills, the outline, and a colour for small
// details such as windows.
struct Tones
{
    QColor light;
    QColor mid;
    QColor dark;
    QColor line;
    QColor accent;
};

// Greyed, lighter tones for a disabled button.
QColor Shade(const QColor& colour, bool disabled)
{
    if (!disabled)
        return colour;
    // Moves the grey halfway to white and keeps the alpha: grey 100 gives 100 + 155 / 2 = 177.
    const int grey = qGray(colour.rgb());
    const int light = grey + (255 - grey) / 2;
    return QColor(light, light, light, colour.alpha());
}

// Every colour of the palette is shaded the same way, so a disabled image keeps its order of light
// and dark.
Tones Shade(const Tones& tones, bool disabled)
{
    return {Shade(tones.light, disabled), Shade(tones.mid, disabled), Shade(tones.dark, disabled),
            Shade(tones.line, disabled), Shade(tones.accent, disabled)};
}

// All three fault images share this one palette. It is built on the first call.
const Tones& FaultTones()
{
    static const Tones tones{QColor(0xF8, 0xC4, 0xC4), QColor(0xE8, 0x6A, 0x6A), QColor(0xB8, 0x22, 0x22),
                             QColor(0x6E, 0x0A, 0x0A), QColor(0xD4, 0x10, 0x10)};
    return tones;
}

QPen LinePen(const QColor& colour, qreal width = 1.0)
{
    QPen pen(colour, width);
    // Mitre joins keep the corners of the rectangles and polygons sharp.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void DrawBuilding(QPainter& p, const Tones& t)
{
    p.setPen(LinePen(t.line));
    // The wing, then the tower in front of it.
    p.setBrush(t.mid);
    // The wing comes first, so the tower's outline is drawn over the part where the two overlap.
    p.drawRect(QRectF(9.5, 6.5, 5, 8));
    p.setBrush(t.light);
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(t.accent);
    for (int row = 0; row < 4; ++row) {
        // There are four rows of two windows, at y 3, 5.5, 8 and 10.5. The wing then gets two more
        // windows, and the door is filled in the outline colour.
        const qreal y = 3 + row * 2.5;
        p.drawRect(QRectF(4, y, 2, 1.5));
        p.drawRect(QRectF(7, y, 2, 1.5));
    }
    p.drawRect(QRectF(11, 8.5, 2, 1.5));
    p.drawRect(QRectF(11, 11.5, 2, 1.5));
    p.setBrush(t.line);
    p.drawRect(QRectF(5.5, 12.5, 2, 2));
}

// Draws an isometric cube from its top vertex, with half-width s: a rhombus for the top, a
// mid-tone left face and a dark right face. With top (8, 0.5) and s 3.8, right is (11.8, 2.4),
// centre is (8, 4.3) and bottom is (8, 8.1).
void DrawCube(QPainter& p, const Tones& t, QPointF top, qreal s)
{
    const QPointF right(top.x() + s, top.y() + s / 2);
    const QPointF centre(top.x(), top.y() + s);
    const QPointF left(top.x() - s, top.y() + s / 2);
    const QPointF bottom(top.x(), top.y() + 2 * s);
    p.setPen(LinePen(t.line, 0.9));
    p.setBrush(t.light);
    p.drawPolygon(QPolygonF{top, right, centre, left});
    p.setBrush(t.mid);
    p.drawPolygon(QPolygonF{left, centre, bottom, QPointF(left.x(), left.y() + s)});
    p.setBrush(t.dark);
    p.drawPolygon(QPolygonF{centre, right, QPointF(right.x(), right.y() + s), bottom});
}

void DrawCubes(QPainter& p, const Tones& t)
{
    DrawCube(p, t, QPointF(8, 0.5), 3.8);
    // The lower cubes are drawn after the top one and start at y 7.2, above its bottom at 8.1, so
    // they sit in front of it. Their outer edges reach x 0.5 and 15.5, still inside the grid.
    DrawCube(p, t, QPointF(4.2, 7.2), 3.7);
    DrawCube(p, t, QPointF(11.8, 7.2), 3.7);
}

void DrawDevice(QPainter& p, const Tones& t, const QColor& screen)
{
    p.setPen(LinePen(t.line));
    p.setBrush(t.light);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    // The screen takes the colour the caller passes, which lets a faulty device show its screen in
    // the fault accent.
    p.setBrush(screen);
    p.drawRect(QRectF(3.5, 4.5, 9, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(t.line);
    // Three knobs along the bottom, centred at y 11.
    for (const qreal x : {4.5, 8.0, 11.5})
        p.drawEllipse(QPointF(x, 11), 1.1, 1.1);
}

void DrawCross(QPainter& p, bool disabled)
{
    // Two passes: a wide dark stroke, then a narrower bright one over it. The dark one is left
    // showing as an outline around the red.
    for (const auto& [colour, width] : {std::pair{QColor(0x7A, 0x0C, 0x0C), 4.4}, std::pair{QColor(0xE0, 0x24, 0x24), 2.6}}) {
        QPen pen(Shade(colour, disabled), width);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }
}

void DrawForm(QPainter& p, bool disabled)
{
    p.setPen(LinePen(Shade(QColor(0x4A, 0x50, 0x58), disabled)));
    p.setBrush(Shade(QColor(0xFF, 0xFF, 0xFF), disabled));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(QColor(0x3A, 0x78, 0xC8), disabled));
    p.drawRect(QRectF(3, 2, 10, 2));
    // Each row has a label bar and an outlined input box. The pen goes back to none after each
    // box, so the next label is drawn without an outline.
    for (const qreal y : {5.5, 8.5, 11.5}) {
        p.setBrush(Shade(QColor(0x70, 0x76, 0x7E), disabled));
        p.drawRect(QRectF(4, y + 0.5, 3, 1));
        p.setPen(LinePen(Shade(QColor(0x70, 0x76, 0x7E), disabled)));
        p.setBrush(Shade(QColor(0xF2, 0xF6, 0xFC), disabled));
        p.drawRect(QRectF(8.5, y - 0.5, 3.5, 2));
        p.setPen(Qt::NoPen);
    }
}

void DrawOpenFolder(QPainter& p, bool disabled)
{
    p.setPen(LinePen(Shade(QColor(0x80, 0x5A, 0x0C), disabled)));
    p.setBrush(Shade(QColor(0xD9, 0xA5, 0x20), disabled));
    // The back of the folder, a white sheet sticking out of it, and then the slanted front flap
    // drawn over both.
    p.drawPolygon(QPolygonF{QPointF(1.5, 2.5), QPointF(6, 2.5), QPointF(7.5, 4.5), QPointF(13.5, 4.5),
                            QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
    p.setBrush(Shade(QColor(0xFF, 0xFF, 0xFF), disabled));
    p.drawRect(QRectF(3.5, 5.5, 8, 3));
    p.setBrush(Shade(QColor(0xF7, 0xD3, 0x62), disabled));
    p.drawPolygon(QPolygonF{QPointF(4, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
}

Tones NormalTones(int image)
{
    // Only the building and the cubes have palettes of their own. Any other shape gets the
    // device's grey palette with a green accent.
    switch (image) {
    case TREE_IMAGE_OBJ:
        return {QColor(0xEE, 0xD4, 0xA8), QColor(0xC9, 0xA0, 0x6A), QColor(0x9C, 0x74, 0x3E),
                QColor(0x5E, 0x40, 0x1C), QColor(0x3A, 0x78, 0xC8)};
    case TREE_IMAGE_NET:
        return {QColor(0xA8, 0xD8, 0xF4), QColor(0x5A, 0xA0, 0xD8), QColor(0x2F, 0x6F, 0xA8),
                QColor(0x1A, 0x3A, 0x60), QColor(0x2F, 0x6F, 0xA8)};
    default:
        return {QColor(0xE2, 0xE6, 0xEA), QColor(0xB8, 0xBE, 0xC6), QColor(0x80, 0x88, 0x90),
                QColor(0x3E, 0x44, 0x4C), QColor(0x3C, 0xB3, 0x71)};
    }
}

void PaintTreeImage(QPainter& p, int index, bool disabled)
{
    // Images 3 to 5 are the fault images. For example, index 5 is a fault image of shape 2: the
    // device drawn in fault tones, with its screen in the red accent. Index 2 draws the same
    // device with a green screen.
    const bool fault = index >= TREE_IMAGE_OBJ_FAULT;
    const int shape = index % 3;
    const Tones tones = Shade(fault ? FaultTones() : NormalTones(shape), disabled);
    p.scale(1 / GRID, 1 / GRID);
    switch (shape) {
    case TREE_IMAGE_OBJ: DrawBuilding(p, tones); break;
    case TREE_IMAGE_NET: DrawCubes(p, tones); break;
    default: DrawDevice(p, tones, fault ? tones.accent : Shade(QColor(0x3C, 0xB3, 0x71), disabled)); break;
    }
}

} // namespace

QIcon TreeImage(int index)
{
    // An out-of-range index draws the building. This also means the index % 3 above never sees a
    // negative value.
    if (index < 0 || index >= TREE_IMAGE_COUNT)
        index = TREE_IMAGE_OBJ;
    // The lambda holds its own copy of the index rather than a reference to this call's argument.
    return MakePaintedIcon([index](QPainter& p, bool disabled) { PaintTreeImage(p, index, disabled); });
}

QIcon ToolImage(EToolImage image)
{
    return MakePaintedIcon([image](QPainter& p, bool disabled) {
        p.scale(1 / GRID, 1 / GRID);
        // The switch has no default, so a value not listed draws nothing.
        switch (image) {
        case EToolImage::Delete: DrawCross(p, disabled); break;
        case EToolImage::Properties: DrawForm(p, disabled); break;
        case EToolImage::Open: DrawOpenFolder(p, disabled); break;
        }
    });
}
