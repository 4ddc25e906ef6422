#pragma once

#include <QRect>
#include <QSize>

// Where the main window opens on first start: centred on the screen's free area and taking most
// of it (never less than the window's minimum; a screen smaller than that gets its top-left).
QRect FirstStartGeometry(const QRect& available, const QSize& minimum);
