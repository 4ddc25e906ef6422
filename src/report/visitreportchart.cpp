/*
 * Renders an SVisitChart into an image. BoundsOf finds the extent of the data and widens the value
 * range to whole grid steps, and GridStep picks a 1-2-5 step. DrawVisitChart maps each point into
 * the plot rectangle with those bounds. It then draws the value grid, day marks, frame, lines and
 * legend in that order, so the lines lie over the grid.
 */
#include "report/visitreportchart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Extent of all points. It starts inverted, so an empty chart is seen as x0 > x1.
struct SBounds
{
    double x0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest();
    double y0 = std::numeric_limits<double>::max();
    double y1 = std::numeric_limits<double>::lowest();
};

// A step of 1, 2 or 5 times a power of ten that cuts the range into at most ten parts.
double GridStep(double range)
{
    // Starts a decade below a tenth of the range and climbs. A range of 37 gives power 1; factors
    // 1 and 2 give 37 and 18.5 parts, so 5 is chosen. A range below 1 counts as 1 for the start,
    // so a flat range of 0 returns 0.1.
    double power = std::pow(10.0, std::floor(std::log10(std::max(range, 1.0) / 10)));
    for (;; power *= 10)
        for (const double f : {1.0, 2.0, 5.0})
            if (range / (f * power) <= 10)
                return f * power;
}

SBounds BoundsOf(const SVisitChart& chart)
{
    SBounds b;
    for (const SVisitChartLine& line : chart.lines)
        for (const QPointF& p : line.points) {
            b.x0 = std::min(b.x0, p.x());
            b.x1 = std::max(b.x1, p.x());
            b.y0 = std::min(b.y0, p.y());
            b.y1 = std::max(b.y1, p.y());
        }
    // No points at all gives a unit box.
    if (b.x0 > b.x1)
        b = {0, 1, 0, 1};
    // A single time spreads over one hour, so the x scale never divides by zero.
    if (b.x1 - b.x0 < 1)
        b.x1 = b.x0 + 3600;
    // A margin of a tenth of the spread (or one unit) above and below, on whole grid steps.
    const double pad = std::max(1.0, (b.y1 - b.y0) / 10);
    // Worked example: values 10 to 30 give pad 2, a step of 5 from the range of 24, and bounds 5
    // to 35.
    const double step = GridStep(b.y1 - b.y0 + 2 * pad);
    b.y0 = std::floor((b.y0 - pad) / step) * step;
    b.y1 = std::ceil((b.y1 + pad) / step) * step;
    return b;
}

}  // namespace

QImage DrawVisitChart(const SVisitChart& chart, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // Text size follows the image, 24 px at the default 600 px height; all margins are multiples
    // of this line height.
    font.setPixelSize(size.height() / 25);
    painter.setFont(font);
    const int text = painter.fontMetrics().height();
    const QRectF plot(text * 4.0, text * 1.5, size.width() - text * 5.0, size.height() - text * 5.0);
    const SBounds b = BoundsOf(chart);
    // Maps data to pixels, with y flipped so larger values sit higher.
    const auto toPoint = [&](const QPointF& p) {
        return QPointF(plot.left() + (p.x() - b.x0) / (b.x1 - b.x0) * plot.width(),
                       plot.bottom() - (p.y() - b.y0) / (b.y1 - b.y0) * plot.height());
    };

    // Value grid on whole steps, labelled on the left; the unit above the axis.
    const double step = GridStep(b.y1 - b.y0);
    // The step is taken again from the final bounds (range 30 for 5..35 gives 5). The half step of
    // slack keeps the top line despite rounding in the running sum.
    for (double v = b.y0; v <= b.y1 + step / 2; v += step) {
        const double y = toPoint({b.x0, v}).y();
        painter.setPen(QPen(QColor(220, 220, 220), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - text / 2.0, plot.left() - text / 3.0, text), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(v, 'f', 0));
    }
    painter.drawText(QRectF(0, 0, plot.left() * 2, text), Qt::AlignLeft | Qt::AlignVCenter, chart.unit);

    // Day marks at local midnights, labelled "dd.MM".
    QDateTime day = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(b.x0));
    // The first mark is the local midnight after the first point; a first point exactly at
    // midnight gets no mark of its own day.
    day = QDateTime(day.date().addDays(1), QTime(0, 0));
    for (; day.toSecsSinceEpoch() <= b.x1; day = day.addDays(1)) {
        const double x = toPoint({static_cast<double>(day.toSecsSinceEpoch()), b.y0}).x();
        painter.setPen(QPen(QColor(220, 220, 220), 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x - text * 2, plot.bottom() + text / 4.0, text * 4, text), Qt::AlignCenter,
                         day.toString(QStringLiteral("dd.MM")));
    }
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(plot);

    // The lines; a gap of more than an hour and a half breaks a line.
    painter.setClipRect(plot);
    for (const SVisitChartLine& line : chart.lines) {
        QPainterPath path;
        for (size_t i = 0; i < line.points.size(); ++i) {
            const QPointF p = toPoint(line.points[i]);
            // 5400 s is an hour and a half, so one missing hourly record leaves a two-hour gap and
            // starts a new stroke.
            if (i == 0 || line.points[i].x() - line.points[i - 1].x() > 5400)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setPen(QPen(line.colour, 3));
        painter.drawPath(path);
    }
    painter.setClipping(false);

    // The legend in one row under the day marks.
    double x = plot.left();
    const double y = size.height() - text * 1.5;
    for (const SVisitChartLine& line : chart.lines) {
        painter.setPen(QPen(line.colour, 6));
        painter.drawLine(QPointF(x, y + text / 2.0), QPointF(x + text * 1.5, y + text / 2.0));
        painter.setPen(Qt::black);
        const double width = painter.fontMetrics().horizontalAdvance(line.name) + text;
        painter.drawText(QRectF(x + text * 2, y, width, text), Qt::AlignLeft | Qt::AlignVCenter, line.name);
        // Entries follow each other left to right in one row, with no wrap.
        x += text * 2.5 + width;
    }
    return image;
}
