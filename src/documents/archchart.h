#pragma once

#include "report/archchartseries.h"

#include <qcustomplot.h>

#include <QDateTime>

#include <span>
#include <vector>

class CRZKDataItem;

// The archive chart: a line per temperature of the model over the hours of the records, on a
// light yellow field. Hours where a record holds no value leave a gap in that line. A
// cross-hair follows the mouse and shows the time and value under it; the context menu saves
// the chart as a PNG or PDF file.
class CArchChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit CArchChart(QWidget* parent = nullptr);

    static QColor Background() { return QColor(255, 255, 224); }
    static QColor Border() { return QColor(128, 128, 128); }
    // Value axis span while no point is drawn.
    static constexpr double kEmptyLow = -20;
    static constexpr double kEmptyHigh = 80;

    // Creates the lines (any earlier ones are removed).
    void SetSeries(std::span<const SArchSeries> series);
    // Time axis span before any records are drawn.
    void SetTimeSpan(const QDateTime& first, const QDateTime& last);

    // Replaces the points of every line by the records' values and fits the axes to them; one
    // replot. The records may come in any order.
    void Fill(const std::vector<const CRZKDataItem*>& records);

    int SeriesCount() const { return static_cast<int>(m_lines.size()); }
    QCPGraph* Series(int index) const;
    // Points of a line that hold no value.
    int GapCount(int index) const;

    // Saves the chart as PNG or PDF, chosen by the file's suffix; false on failure or another suffix.
    bool SaveAs(const QString& path);

    // Moves the cross-hair to a widget position; it hides outside the plotting area.
    void MoveCrossHair(const QPoint& pos);
    bool IsCrossHairShown() const;
    QString CrossHairText() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateCrossHair();
    void ShowCrossHair(bool shown);
    void AskAndSave(const QString& filter, const QString& suffix);

    std::span<const SArchSeries> m_series;
    std::vector<QCPGraph*> m_lines;
    QCPLayer* m_cursorLayer = nullptr;
    QCPItemStraightLine* m_vLine = nullptr;
    QCPItemStraightLine* m_hLine = nullptr;
    QCPItemText* m_label = nullptr;
};
