/*
 * Gives the program's identity: the main window title, the product version, the icon resource path
 * and an icon drawn from that SVG.
 */
#include "shell/appidentity.h"

#include "widgets/paintedicon.h"

#include <QPainter>
#include <QSvgRenderer>

#include <memory>

QString MainWindowTitle() { return QStringLiteral("Программа управления регуляторами температуры серии RZK"); }

QString ProductVersion()
{
#ifdef DKS_PRODUCT_VERSION
    // The version comes from the build's define when it is set.
    return QStringLiteral(DKS_PRODUCT_VERSION);
#else
    return QStringLiteral("1.0.0.0");
#endif
}

QString AppIconResource() { return QStringLiteral(":/icons/app.svg"); }

QIcon AppIcon()
{
    // The launcher's picture, drawn at whatever size is asked for.
    static const auto renderer = std::make_shared<QSvgRenderer>(AppIconResource());
    // The lambda holds its own copy of the shared renderer and ignores its bool. The whole SVG is
    // drawn into the square 0..1, and the painter MakePaintedIcon passes sets its size in pixels.
    return MakePaintedIcon([r = renderer](QPainter& p, bool) { r->render(&p, QRectF(0, 0, 1, 1)); });
}
