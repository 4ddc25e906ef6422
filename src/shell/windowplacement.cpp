/*
 * Sizes the first-start window to 85% of the free area, but never below the minimum, and centres
 * it; for example, 1920x1040 gives 1632x884 at offset 144,78.
 */
#include "shell/windowplacement.h"

#include <algorithm>

QRect FirstStartGeometry(const QRect& available, const QSize& minimum)
{
    constexpr double kShare = 0.85;
    const QSize size(std::max(minimum.width(), int(available.width() * kShare)),
                     std::max(minimum.height(), int(available.height() * kShare)));
    const int x = available.left() + std::max(0, (available.width() - size.width()) / 2);
    const int y = available.top() + std::max(0, (available.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}
