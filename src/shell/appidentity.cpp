#include "shell/appidentity.h"

#include "widgets/paintedicon.h"

#include <QPainter>
#include <QPainterPath>

QString MainWindowTitle() { return QStringLiteral("Программа управления регуляторами температуры серии RZK"); }

QString ProductVersion()
{
#ifdef DKS_PRODUCT_VERSION
    return QStringLiteral(DKS_PRODUCT_VERSION);
#else
    return QStringLiteral("1.0.0.0");
#endif
}

QIcon AppIcon()
{
    // A regulator: a rounded case with a thermometer and a dial.
    return MakePaintedIcon([](QPainter& p, bool) {
        p.setPen(QPen(QColor(0x23, 0x3f, 0x6e), 0.04));
        p.setBrush(QColor(0x3b, 0x6e, 0xb8));
        p.drawRoundedRect(QRectF(0.06, 0.06, 0.88, 0.88), 0.14, 0.14);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.2, 0.16, 0.16, 0.56), 0.08, 0.08);
        p.drawEllipse(QPointF(0.28, 0.74), 0.12, 0.12);
        p.setBrush(QColor(0xd6, 0x2b, 0x2b));
        p.drawRect(QRectF(0.25, 0.36, 0.06, 0.36));
        p.drawEllipse(QPointF(0.28, 0.74), 0.08, 0.08);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0.66, 0.5), 0.2, 0.2);
        p.setPen(QPen(QColor(0x23, 0x3f, 0x6e), 0.05, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0.66, 0.5), QPointF(0.76, 0.38));
    });
}
