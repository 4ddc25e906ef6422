#pragma once

#include <QIcon>

#include <functional>

class QPainter;
class QRectF;

// An icon drawn by code at whatever size and scale it is asked for, so it stays crisp at
// 100 % and 200 %. The painter receives a square of side 1.0 scaled to the pixmap; `disabled`
// asks for the greyed form.
using IconPainter = std::function<void(QPainter& painter, bool disabled)>;

QIcon MakePaintedIcon(IconPainter paint);
