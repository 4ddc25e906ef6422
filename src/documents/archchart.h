#pragma once

#include "report/archchartseries.h"

#include <qcustomplot.h>

#include <QDateTime>

#include <span>
#include <vector>

class CRZKDataItem;

// The archive chart: a line per temperature of the model over the hours of the records, on a
// light yellow field. Hours where a record holds no value, and hours with no record, leave a
// gap in that line; a value with no neighbour on either side is drawn as a dot. A
// cross-hair follows the mouse and shows the time and value under it; the context menu saves
// the chart as a PNG or PDF file. The wheel zooms the time axis around the cursor, dragging
// pans it, a double click shows every record again; the value axis fits the lines in view.
// A click on a legend item hides or shows its line; system B's lines are dashed.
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
    // Points of a line that hold no value (a missing hour counts once per run of missing hours).
    int GapCount(int index) const;
    // Values of a line drawn as dots because no neighbour joins them.
    int MarkCount(int index) const;

    // Hides a shown line or shows a hidden one (as a click on its legend item does).
    void ToggleSeries(int index);
    bool IsSeriesShown(int index) const;
    // The time axis over every record again (double click, "Весь диапазон"), the value axis fitted.
    void ShowWholeRange();
    // Fits the value axis to the values of the shown lines within the time axis.
    void FitValueAxis();

    // The title a saved picture carries (device and range) and the file name the save proposes.
    void SetCaption(const QString& caption, const QString& fileStem);
    const QString& Caption() const { return m_caption; }
    const QString& FileStem() const { return m_fileStem; }
    // Saves the chart as PNG or PDF, chosen by the file's suffix, with the caption above it and
    // the unit on the value axis; false on failure or another suffix.
    bool SaveAs(const QString& path);

    // Moves the cross-hair to a widget position: it stands on the nearest record hour and reads
    // out that hour and the value of every shown line there; it hides outside the plotting area.
    void MoveCrossHair(const QPoint& pos);
    bool IsCrossHairShown() const;
    QString CrossHairText() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateCrossHair();
    // The key of the record (or break) nearest a time; the time itself without records.
    double NearestRecordKey(double key) const;
    void ShowCrossHair(bool shown);
    void AskAndSave(const QString& filter, const QString& suffix);

    std::span<const SArchSeries> m_series;
    std::vector<QCPGraph*> m_lines;
    std::vector<QCPGraph*> m_marks;  // the isolated values of each line
    QCPRange m_whole;                 // the time axis over every record
    QVector<double> m_recordKeys;     // the records' times, oldest first
    QString m_caption;
    QString m_fileStem;
    QCPLayer* m_cursorLayer = nullptr;
    QCPItemStraightLine* m_vLine = nullptr;
    QCPItemStraightLine* m_hLine = nullptr;
    QCPItemText* m_label = nullptr;
};
