/*
 * Draws hourly archive records as one temperature line per series on a QCustomPlot, with a
 * cross-hair read-out, wheel zoom, drag panning and PNG or PDF export. SetSeries must run first:
 * it creates a line graph and a dot graph per series, kept at the same index in m_lines and
 * m_marks, and Fill then reads each record's value through m_series at that index. Fill sorts the
 * records, puts a valueless point into each gap of more than an hour and keeps the real record
 * times for the cross-hair. Every change of the time range refits the value axis to the visible
 * part of the shown lines, and the cross-hair lives on its own buffered layer, so moving it
 * repaints only that layer.
 */
#include "documents/archchart.h"

#include "device/rzkdataitem.h"
#include "documents/archrows.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QWheelEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// No year and no seconds, so tick labels stay short; the cross-hair label uses the same format, so
// its time reads like the axis.
const QString kTimeFormat = QStringLiteral("d.MM HH:mm");

}  // namespace

CArchChart::CArchChart(QWidget* parent) : QCustomPlot(parent)
{
    setBackground(QBrush(Background()));
    axisRect()->setBackground(QBrush(Background()));
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(kTimeFormat);
    ticker->setDateTimeSpec(Qt::LocalTime);
    xAxis->setTicker(ticker);
    // kEmptyLow to kEmptyHigh is the value range shown whenever no point is in view; FitValueAxis
    // and Fill fall back to it as well.
    yAxis->setRange(kEmptyLow, kEmptyHigh);
    // The legend stands in one row under the plotting area, where it hides no line.
    plotLayout()->addElement(1, 0, legend);
    // A near-zero stretch gives the legend row only the height it needs and leaves the rest to the
    // axis rect.
    plotLayout()->setRowStretchFactor(1, 0.001);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setVisible(true);
    legend->setBrush(QBrush(Background()));
    legend->setBorderPen(Qt::NoPen);
    legend->setMargins(QMargins(4, 0, 4, 4));
    setMinimumHeight(240);
    // Thick lines over many hours stroke far faster segment by segment.
    setPlottingHint(QCP::phFastPolylines, true);
    CreateCrossHair();
    setMouseTracking(true);
    // The wheel zooms the time axis around the cursor, dragging pans it; the value axis
    // follows the part of the lines in view.
    setInteractions(QCP::iRangeDrag);
    // Dragging moves only the time axis; the value axis is set by FitValueAxis alone.
    axisRect()->setRangeDrag(Qt::Horizontal);
    // Any change of the time range, from dragging, the wheel, Fill or SetTimeSpan, refits the
    // value axis.
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { FitValueAxis(); });
    // A double click anywhere returns to the span of the last Fill.
    connect(this, &QCustomPlot::mouseDoubleClick, this, [this] { ShowWholeRange(); });
    // A legend click finds its line by pointer and toggles that series; the dot graphs have no
    // legend items, so only lines can match.
    connect(this, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
        if (auto* plottable = qobject_cast<QCPPlottableLegendItem*>(item))
            for (size_t s = 0; s < m_lines.size(); ++s)
                if (m_lines[s] == plottable->plottable())
                    ToggleSeries(static_cast<int>(s));
    });
}

// Flips a series' line and its dots together; a hidden series' legend text turns the border
// colour, and the value axis is refitted without it. An index out of range does nothing.
void CArchChart::ToggleSeries(int index)
{
    QCPGraph* line = Series(index);
    if (!line)
        return;
    const bool shown = !line->visible();
    line->setVisible(shown);
    m_marks[static_cast<size_t>(index)]->setVisible(shown);
    if (QCPPlottableLegendItem* item = legend->itemWithPlottable(line))
        item->setTextColor(shown ? Qt::black : Border());
    FitValueAxis();
    replot();
}

bool CArchChart::IsSeriesShown(int index) const
{
    const QCPGraph* line = Series(index);
    return line && line->visible();
}

void CArchChart::ShowWholeRange()
{
    // m_whole is set only by Fill, so before any data its size is zero and the time axis stays as
    // it is.
    if (m_whole.size() > 0)
        xAxis->setRange(m_whole);
    FitValueAxis();
    replot();
}

// Scans only the points of visible lines whose keys lie in the current time range, skipping gaps,
// and pads by 5 degrees each side, rounded to whole degrees: values 18.3 to 64.8 give 13 to 70.
void CArchChart::FitValueAxis()
{
    const QCPRange keys = xAxis->range();
    // highest ends at or above lowest only once a value has been seen; with none they stay 200 and
    // -100 and the empty range is used.
    double lowest = 200;
    double highest = -100;
    for (const QCPGraph* line : m_lines) {
        if (!line->visible())
            continue;
        const auto data = line->data();
        // findBegin with false gives the first point at or after the left edge, and the loop stops
        // past the right edge.
        for (auto it = data->findBegin(keys.lower, false); it != data->constEnd() && it->key <= keys.upper; ++it) {
            if (std::isnan(it->value))
                continue;
            lowest = std::min(lowest, it->value);
            highest = std::max(highest, it->value);
        }
    }
    if (highest >= lowest)
        yAxis->setRange(std::round(lowest - 5), std::round(highest + 5));
    else
        yAxis->setRange(kEmptyLow, kEmptyHigh);
}

void CArchChart::CreateCrossHair()
{
    // The cursor layer sits above the overlay layer, and buffered mode gives it its own paint
    // buffer, so MoveCrossHair can replot this layer alone instead of the whole plot.
    addLayer(QStringLiteral("cursor"), layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    m_cursorLayer = layer(QStringLiteral("cursor"));
    m_cursorLayer->setMode(QCPLayer::lmBuffered);
    const QPen pen(Border(), 1, Qt::DashLine);
    m_vLine = new QCPItemStraightLine(this);
    m_hLine = new QCPItemStraightLine(this);
    m_label = new QCPItemText(this);
    // All three items draw on the cursor layer, cannot be selected by a click and are clipped to
    // the axis rect.
    for (QCPAbstractItem* item : std::initializer_list<QCPAbstractItem*>{m_vLine, m_hLine, m_label}) {
        item->setLayer(m_cursorLayer);
        item->setSelectable(false);
        item->setClipToAxisRect(true);
    }
    m_vLine->setPen(pen);
    m_hLine->setPen(pen);
    m_label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The label is placed in widget pixels, not plot coordinates, so MoveCrossHair can put it
    // beside the pointer.
    m_label->position->setType(QCPItemPosition::ptAbsolute);
    m_label->setPadding(QMargins(3, 1, 3, 1));
    m_label->setBrush(QBrush(Background()));
    m_label->setPen(QPen(Border()));
    m_label->setColor(Qt::black);
    // The cross-hair starts hidden until the pointer enters the axis rect.
    ShowCrossHair(false);
}

void CArchChart::SetSeries(std::span<const SArchSeries> series)
{
    clearGraphs();
    m_lines.clear();
    m_marks.clear();
    // m_series is a std::span, a view of the caller's array and not a copy; Fill reads it by the
    // same index as m_lines, so that array must still be alive when Fill runs.
    m_series = series;
    for (const SArchSeries& s : series) {
        QCPGraph* line = addGraph();
        line->setName(QString::fromUtf16(s.name));
        // System B keeps the colours of system A's lines: its lines are dashed, one pixel wide
        // (a wide dashed line over thousands of hours takes the raster engine seconds).
        const QString name = line->name();
        const bool systemB = name == u"TB" || name == u"T5" || name == u"T6";
        QPen pen(s.colour, systemB ? 1 : 2, systemB ? Qt::DashLine : Qt::SolidLine);
        // A cosmetic pen stays one pixel wide whatever the scale or output device.
        pen.setCosmetic(systemB);
        line->setPen(pen);
        m_lines.push_back(line);
        // A value with no neighbour draws no segment: it stands as a dot of its own.
        QCPGraph* marks = addGraph();
        marks->setPen(QPen(s.colour, 2));
        marks->setLineStyle(QCPGraph::lsNone);
        marks->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 6));
        // The dot graph shares the line's colour but has no legend item, so the legend shows one
        // entry per series.
        marks->removeFromLegend();
        m_marks.push_back(marks);
    }
}

void CArchChart::SetTimeSpan(const QDateTime& first, const QDateTime& last)
{
    const double low = QCPAxisTickerDateTime::dateTimeToKey(first);
    const double high = QCPAxisTickerDateTime::dateTimeToKey(last);
    // The span is at least one hour wide: equal first and last times give first to first plus 3600
    // s.
    xAxis->setRange(low, std::max(high, low + 3600));
}

void CArchChart::Fill(const std::vector<const CRZKDataItem*>& records)
{
    // The records are sorted on a copy, oldest first; stable_sort keeps equal time stamps in the
    // caller's order.
    std::vector<const CRZKDataItem*> oldestFirst = records;
    std::stable_sort(oldestFirst.begin(), oldestFirst.end(), [](const CRZKDataItem* a, const CRZKDataItem* b) {
        return a->GetTimeStamp().Raw() < b->GetTimeStamp().Raw();
    });
    // A missing hour between two records becomes a point without value, which breaks the line.
    const double gap = std::numeric_limits<double>::quiet_NaN();
    QVector<double> keys;
    std::vector<const CRZKDataItem*> points;  // null at a missing hour
    keys.reserve(static_cast<qsizetype>(oldestFirst.size()));
    m_recordKeys.clear();
    for (const CRZKDataItem* record : oldestFirst) {
        const double key = QCPAxisTickerDateTime::dateTimeToKey(ArchRowTime(*record));
        // m_recordKeys holds real record times only, never the empty points, for the cross-hair to
        // snap to.
        m_recordKeys.push_back(key);
        // One empty point is put in whatever the length of the gap: records at 10:00, 11:00 and
        // 14:00 give keys 10:00, 11:00, 12:00 (empty) and 14:00. Steps of up to 1.5 h count as no
        // gap.
        if (!keys.isEmpty() && key - keys.back() > 3600 * 1.5) {
            keys.push_back(keys.back() + 3600);
            points.push_back(nullptr);
        }
        keys.push_back(key);
        points.push_back(record);
    }

    // Start the tracking outside any value so that the first point sets both ends.
    double lowest = 200;
    double highest = -100;
    for (size_t s = 0; s < m_lines.size(); ++s) {
        QVector<double> values;
        values.reserve(keys.size());
        bool broken = false;
        for (const CRZKDataItem* record : points) {
            // A record with no value for this field also becomes a gap in the line and marks the
            // series as broken.
            const std::optional<double> value = record ? ArchSeriesValue(m_series[s].field, *record) : std::nullopt;
            values.push_back(value.value_or(gap));
            broken = broken || !value;
            if (value) {
                lowest = std::min(lowest, *value);
                highest = std::max(highest, *value);
            }
        }
        QVector<double> markKeys;
        QVector<double> markValues;
        // A value gets a dot when neither neighbour has one: for values 5, 6, NaN, 7, NaN only the
        // 7 is dotted, and a single record is dotted too.
        for (qsizetype i = 0; i < values.size(); ++i) {
            const bool before = i > 0 && !std::isnan(values[i - 1]);
            const bool after = i + 1 < values.size() && !std::isnan(values[i + 1]);
            if (!std::isnan(values[i]) && !before && !after) {
                markKeys.push_back(keys[i]);
                markValues.push_back(values[i]);
            }
        }
        // Sampling many points into one pixel column would bridge a gap of one hour.
        m_lines[s]->setAdaptiveSampling(!broken);
        // The true argument says the keys are already sorted, so QCustomPlot does not sort them
        // again.
        m_lines[s]->setData(keys, values, true);
        m_marks[s]->setData(markKeys, markValues, true);
    }
    if (!keys.isEmpty()) {
        const double first = keys.front();
        const double last = keys.back();
        // m_whole spans the first to the last key, at least one hour; ShowWholeRange returns to
        // it.
        m_whole = QCPRange(first, last > first ? last : first + 3600);
        xAxis->setRange(m_whole);
    }
    // This range covers all series, hidden ones included, and being set after xAxis->setRange it
    // takes the place of what FitValueAxis set on that range change.
    if (highest >= lowest)
        yAxis->setRange(std::round(lowest - 5), std::round(highest + 5));
    else
        yAxis->setRange(kEmptyLow, kEmptyHigh);
    replot();
}

QCPGraph* CArchChart::Series(int index) const
{
    // Null for an index outside 0 to SeriesCount() - 1; the callers take null as nothing to do.
    return index >= 0 && index < SeriesCount() ? m_lines[static_cast<size_t>(index)] : nullptr;
}

int CArchChart::MarkCount(int index) const
{
    return index >= 0 && index < SeriesCount() ? m_marks[static_cast<size_t>(index)]->dataCount() : 0;
}

// Counts the NaN points of a line: the empty points Fill put into gaps plus the hours whose field
// had no value.
int CArchChart::GapCount(int index) const
{
    const QCPGraph* line = Series(index);
    if (!line)
        return 0;
    const auto data = line->data();
    return static_cast<int>(std::count_if(data->constBegin(), data->constEnd(),
                                          [](const QCPGraphData& d) { return std::isnan(d.value); }));
}

void CArchChart::SetCaption(const QString& caption, const QString& fileStem)
{
    m_caption = caption;
    m_fileStem = fileStem;
}

bool CArchChart::SaveAs(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only paths ending in png or pdf, in any letter case, are saved; any other returns false
    // before the plot is touched.
    if (suffix != u"png" && suffix != u"pdf")
        return false;
    ShowCrossHair(false);
    // A saved picture stands on its own: it says whose hours it shows and in which unit.
    QCPTextElement* title = nullptr;
    if (!m_caption.isEmpty()) {
        // The title takes a new top row for the saving only; remove and simplify take that row
        // away again afterwards.
        plotLayout()->insertRow(0);
        title = new QCPTextElement(this, m_caption);
        plotLayout()->addElement(0, 0, title);
    }
    yAxis->setLabel(QStringLiteral("°С"));
    const bool saved = suffix == u"png" ? savePng(path) : savePdf(path);
    yAxis->setLabel(QString());
    if (title) {
        plotLayout()->remove(title);
        plotLayout()->simplify();
    }
    // The replot brings the screen back to the layout without title and unit label.
    replot();
    return saved;
}

void CArchChart::ShowCrossHair(bool shown)
{
    m_vLine->setVisible(shown);
    m_hLine->setVisible(shown);
    m_label->setVisible(shown);
}

bool CArchChart::IsCrossHairShown() const
{
    // The three items are shown and hidden together, so the vertical line stands for all of them.
    return m_vLine->visible();
}

QString CArchChart::CrossHairText() const
{
    return m_label->visible() ? m_label->text() : QString();
}

void CArchChart::MoveCrossHair(const QPoint& pos)
{
    // Only a pointer inside the axis rect shows the cross-hair; outside it all three items hide.
    const bool inside = axisRect()->rect().contains(pos);
    ShowCrossHair(inside);
    if (inside) {
        const double value = yAxis->pixelToCoord(pos.y());
        // The read-out stands on the record hour nearest the cursor, with every shown line's value.
        const double key = NearestRecordKey(xAxis->pixelToCoord(pos.x()));
        // A straight line through (key, 0) and (key, 1) is vertical at that key; the horizontal
        // one goes through the pointer's value, which unlike the key is not snapped.
        m_vLine->point1->setCoords(key, 0);
        m_vLine->point2->setCoords(key, 1);
        m_hLine->point1->setCoords(0, value);
        m_hLine->point2->setCoords(1, value);
        // Keys are seconds; rounding to the minute keeps a key a few seconds before the hour from
        // showing as the minute before.
        const double minute = std::round(key / 60) * 60;
        QString text = QCPAxisTickerDateTime::keyToDateTime(minute).toLocalTime().toString(kTimeFormat);
        for (const QCPGraph* line : m_lines) {
            if (!line->visible())
                continue;
            const auto data = line->data();
            // Only a point exactly at the snapped key is read; a hidden line, a gap or a line with
            // no point there adds nothing.
            const auto at = data->findBegin(key, false);
            if (at == data->constEnd() || at->key != key || std::isnan(at->value))
                continue;
            // One decimal, with a typographic minus sign (U+2212) in place of the hyphen.
            text += QStringLiteral("  %1 = %2 °С").arg(line->name(), QString::number(at->value, 'f', 1).replace(u'-', QChar(0x2212)));
        }
        m_label->setText(text);
        // The label's bottom-left corner sits 8 px right of and 4 px above the pointer.
        m_label->position->setCoords(pos.x() + 8, pos.y() - 4);
    }
    // Only the buffered cursor layer is redrawn on each pointer move.
    m_cursorLayer->replot();
}

// Finds the record time nearest a key by binary search, taking m_recordKeys as ascending; a tie
// goes to the earlier one. With records at 10:00 and 11:00, 10:40 gives 11:00 and 10:30 gives
// 10:00. Before the first or after the last record the end one is returned, and with no records
// the key comes back unchanged.
double CArchChart::NearestRecordKey(double key) const
{
    if (m_recordKeys.isEmpty())
        return key;
    const auto after = std::lower_bound(m_recordKeys.cbegin(), m_recordKeys.cend(), key);
    if (after == m_recordKeys.cbegin())
        return *after;
    if (after == m_recordKeys.cend() || key - *(after - 1) <= *after - key)
        return *(after - 1);
    return *after;
}

void CArchChart::mouseMoveEvent(QMouseEvent* event)
{
    // The base handling comes first so dragging still pans, then the cross-hair follows.
    QCustomPlot::mouseMoveEvent(event);
    MoveCrossHair(event->position().toPoint());
}

void CArchChart::wheelEvent(QWheelEvent* event)
{
    const QPointF pos = event->position();
    // One wheel notch reports 120, so steps counts notches and can be a fraction on fine-grained
    // wheels; a forward notch scales by 0.85, a backward one by 1/0.85.
    const double steps = event->angleDelta().y() / 120.0;
    // No vertical turn, or a pointer outside the axis rect, leaves the event to QCustomPlot.
    if (steps == 0 || !axisRect()->rect().contains(pos.toPoint())) {
        QCustomPlot::wheelEvent(event);
        return;
    }
    // Each step forward shows 15 % less time; the time under the cursor stays where it is.
    xAxis->scaleRange(std::pow(0.85, steps), xAxis->pixelToCoord(pos.x()));
    replot();
    event->accept();
}

void CArchChart::leaveEvent(QEvent* event)
{
    QCustomPlot::leaveEvent(event);
    ShowCrossHair(false);
    // Leaving the widget hides the cross-hair, which would otherwise stay at the last pointer
    // position.
    m_cursorLayer->replot();
}

void CArchChart::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Весь диапазон"), this, [this] { ShowWholeRange(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Сохранить как PNG..."), this,
                   [this] { AskAndSave(QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("png")); });
    menu.addAction(QStringLiteral("Сохранить как PDF..."), this,
                   [this] { AskAndSave(QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")); });
    menu.exec(event->globalPos());
}

void CArchChart::AskAndSave(const QString& filter, const QString& suffix)
{
    // The proposed name is the file stem with the suffix, or nothing when no stem was set.
    const QString proposed = m_fileStem.isEmpty() ? QString() : m_fileStem + u'.' + suffix;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"), proposed, filter);
    if (path.isEmpty())
        return;
    // A name without this suffix, or with another, gets it appended: graph becomes graph.png,
    // while graph.PNG is left alone.
    if (QFileInfo(path).suffix().toLower() != suffix)
        path += u'.' + suffix;
    // A failed write is reported with the path in the platform's native form.
    if (!SaveAs(path))
        QMessageBox::warning(this, QStringLiteral("Сохранить график"),
                             QStringLiteral("Не удалось сохранить файл %1.").arg(QDir::toNativeSeparators(path)));
}

void CArchChart::paintEvent(QPaintEvent* event)
{
    QCustomPlot::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Border());
    // The rectangle is shrunk by one pixel on the right and bottom so the border's last row and
    // column fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
