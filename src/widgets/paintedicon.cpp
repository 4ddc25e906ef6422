/*
 * Adapts a painting function to QIcon. The engine draws straight into the requested rectangle when
 * asked to paint, and renders pixmaps by painting into a transparent pixmap of the requested size
 * and scale.
 */
#include "widgets/paintedicon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPalette>
#include <QPainter>
#include <QPixmap>

namespace {

class CPaintedIconEngine : public QIconEngine
{
public:
    explicit CPaintedIconEngine(IconPainter paint) : m_paint(std::move(paint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(rect.topLeft());
        // Scaled so the unit square fills the rectangle; a 16 x 16 rectangle makes 1.0 equal 16
        // pixels.
        painter->scale(rect.width(), rect.height());
        // The grey of a disabled icon is as light as an enabled icon on a dark window: there it
        // lets the window show through as well.
        if (mode == QIcon::Disabled && QGuiApplication::palette().color(QPalette::Window).lightness() < 128)
            painter->setOpacity(0.35);
        m_paint(*painter, mode == QIcon::Disabled);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The physical size is size times scale, with the device pixel ratio set, so a 16 x 16
        // request at 2.0 gets 32 x 32 pixels drawn at a logical 16 x 16.
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new CPaintedIconEngine(m_paint); }

private:
    IconPainter m_paint;
};

} // namespace

QIcon MakePaintedIcon(IconPainter paint)
{
    return QIcon(new CPaintedIconEngine(std::move(paint)));
}
