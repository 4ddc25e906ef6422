#include "documents/archchart.h"

#include "device/rzkdataitem.h"
#include "documents/archrows.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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
    yAxis->setRange(kEmptyLow, kEmptyHigh);
    // The legend stands in one row under the plotting area, where it hides no line.
    plotLayout()->addElement(1, 0, legend);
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
}

void CArchChart::CreateCrossHair()
{
    addLayer(QStringLiteral("cursor"), layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    m_cursorLayer = layer(QStringLiteral("cursor"));
    m_cursorLayer->setMode(QCPLayer::lmBuffered);
    const QPen pen(Border(), 1, Qt::DashLine);
    m_vLine = new QCPItemStraightLine(this);
    m_hLine = new QCPItemStraightLine(this);
    m_label = new QCPItemText(this);
    for (QCPAbstractItem* item : std::initializer_list<QCPAbstractItem*>{m_vLine, m_hLine, m_label}) {
        item->setLayer(m_cursorLayer);
        item->setSelectable(false);
        item->setClipToAxisRect(true);
    }
    m_vLine->setPen(pen);
    m_hLine->setPen(pen);
    m_label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_label->position->setType(QCPItemPosition::ptAbsolute);
    m_label->setPadding(QMargins(3, 1, 3, 1));
    m_label->setBrush(QBrush(Background()));
    m_label->setPen(QPen(Border()));
    m_label->setColor(Qt::black);
    ShowCrossHair(false);
}

void CArchChart::SetSeries(std::span<const SArchSeries> series)
{
    clearGraphs();
    m_lines.clear();
    m_series = series;
    for (const SArchSeries& s : series) {
        QCPGraph* line = addGraph();
        line->setName(QString::fromUtf16(s.name));
        line->setPen(QPen(s.colour, 2));
        line->setAdaptiveSampling(true);
        m_lines.push_back(line);
    }
}

void CArchChart::SetTimeSpan(const QDateTime& first, const QDateTime& last)
{
    const double low = QCPAxisTickerDateTime::dateTimeToKey(first);
    const double high = QCPAxisTickerDateTime::dateTimeToKey(last);
    xAxis->setRange(low, std::max(high, low + 3600));
}

void CArchChart::Fill(const std::vector<const CRZKDataItem*>& records)
{
    std::vector<const CRZKDataItem*> oldestFirst = records;
    std::stable_sort(oldestFirst.begin(), oldestFirst.end(), [](const CRZKDataItem* a, const CRZKDataItem* b) {
        return a->GetTimeStamp().Raw() < b->GetTimeStamp().Raw();
    });
    QVector<double> keys;
    keys.reserve(static_cast<qsizetype>(oldestFirst.size()));
    for (const CRZKDataItem* record : oldestFirst)
        keys.push_back(QCPAxisTickerDateTime::dateTimeToKey(ArchRowTime(*record)));

    // Start the tracking outside any value so that the first point sets both ends.
    double lowest = 200;
    double highest = -100;
    const double gap = std::numeric_limits<double>::quiet_NaN();
    for (size_t s = 0; s < m_lines.size(); ++s) {
        QVector<double> values;
        values.reserve(keys.size());
        for (const CRZKDataItem* record : oldestFirst) {
            const std::optional<double> value = ArchSeriesValue(m_series[s].field, *record);
            values.push_back(value.value_or(gap));
            if (value) {
                lowest = std::min(lowest, *value);
                highest = std::max(highest, *value);
            }
        }
        m_lines[s]->setData(keys, values, true);
    }
    if (!keys.isEmpty()) {
        const double first = keys.front();
        const double last = keys.back();
        xAxis->setRange(first, last > first ? last : first + 3600);
    }
    if (highest >= lowest)
        yAxis->setRange(std::round(lowest - 5), std::round(highest + 5));
    else
        yAxis->setRange(kEmptyLow, kEmptyHigh);
    replot();
}

QCPGraph* CArchChart::Series(int index) const
{
    return index >= 0 && index < SeriesCount() ? m_lines[static_cast<size_t>(index)] : nullptr;
}

int CArchChart::GapCount(int index) const
{
    const QCPGraph* line = Series(index);
    if (!line)
        return 0;
    const auto data = line->data();
    return static_cast<int>(std::count_if(data->constBegin(), data->constEnd(),
                                          [](const QCPGraphData& d) { return std::isnan(d.value); }));
}

bool CArchChart::SaveAs(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    ShowCrossHair(false);
    if (suffix == u"png")
        return savePng(path);
    if (suffix == u"pdf")
        return savePdf(path);
    return false;
}

void CArchChart::ShowCrossHair(bool shown)
{
    m_vLine->setVisible(shown);
    m_hLine->setVisible(shown);
    m_label->setVisible(shown);
}

bool CArchChart::IsCrossHairShown() const
{
    return m_vLine->visible();
}

QString CArchChart::CrossHairText() const
{
    return m_label->visible() ? m_label->text() : QString();
}

void CArchChart::MoveCrossHair(const QPoint& pos)
{
    const bool inside = axisRect()->rect().contains(pos);
    ShowCrossHair(inside);
    if (inside) {
        const double key = xAxis->pixelToCoord(pos.x());
        const double value = yAxis->pixelToCoord(pos.y());
        m_vLine->point1->setCoords(key, 0);
        m_vLine->point2->setCoords(key, 1);
        m_hLine->point1->setCoords(0, value);
        m_hLine->point2->setCoords(1, value);
        const double minute = std::round(key / 60) * 60;
        m_label->setText(QCPAxisTickerDateTime::keyToDateTime(minute).toLocalTime().toString(kTimeFormat)
                         + QStringLiteral("  ") + QString::number(value, 'f', 1));
        m_label->position->setCoords(pos.x() + 8, pos.y() - 4);
    }
    m_cursorLayer->replot();
}

void CArchChart::mouseMoveEvent(QMouseEvent* event)
{
    QCustomPlot::mouseMoveEvent(event);
    MoveCrossHair(event->position().toPoint());
}

void CArchChart::leaveEvent(QEvent* event)
{
    QCustomPlot::leaveEvent(event);
    ShowCrossHair(false);
    m_cursorLayer->replot();
}

void CArchChart::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Сохранить как PNG..."), this,
                   [this] { AskAndSave(QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("png")); });
    menu.addAction(QStringLiteral("Сохранить как PDF..."), this,
                   [this] { AskAndSave(QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf")); });
    menu.exec(event->globalPos());
}

void CArchChart::AskAndSave(const QString& filter, const QString& suffix)
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"), QString(), filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().toLower() != suffix)
        path += u'.' + suffix;
    if (!SaveAs(path))
        QMessageBox::warning(this, QStringLiteral("Сохранить график"),
                             QStringLiteral("Не удалось сохранить файл %1.").arg(QDir::toNativeSeparators(path)));
}

void CArchChart::paintEvent(QPaintEvent* event)
{
    QCustomPlot::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Border());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
