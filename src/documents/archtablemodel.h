#pragma once

#include "device/archfieldcatalog.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <span>
#include <vector>

class CRZKDataItem;

// The hourly archive table of one model: a column per archive field of the model (header:
// short header and unit, tooltip: long name), a row per record with its date as the row
// header. Rows of records taken off the whole hour stand on a light yellow background with
// dark text in every look.
class CArchTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CArchTableModel(int type_dev, QObject* parent = nullptr);

    // Header of the date column (the row headers).
    static QString DateHeader();
    // Background of rows off the whole hour, and the text colour on it.
    static QColor OffHourBackground() { return QColor(255, 255, 224); }
    static QColor OffHourText() { return QColor(Qt::black); }

    // Replaces every row by the given records, in their order.
    void SetRows(const std::vector<const CRZKDataItem*>& records);
    void Clear();

    bool IsOffHour(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant RowColours(int row, int role) const;

    std::span<const SArchColumn> m_columns;
    QStringList m_dates;
    std::vector<bool> m_offHour;
    QStringList m_cells;  // row by row
};
