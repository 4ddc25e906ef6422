/*
 * Holds the archive rows as preformatted text. SetRows resets the model and turns each record into
 * a date label, an off-hour flag and one string per column, all stored row after row in one flat
 * list. data and headerData only index into these lists, and the set of columns is fixed by the
 * device type at construction.
 */
#include "documents/archtablemodel.h"

#include "device/rzkdataitem.h"

CArchTableModel::CArchTableModel(int type_dev, QObject* parent)
    : QAbstractTableModel(parent), m_columns(GetArchColumns(type_dev))
{
}

QString CArchTableModel::DateHeader()
{
    return QStringLiteral("Дата/время\n");
}

void CArchTableModel::SetRows(const std::vector<const CRZKDataItem*>& records)
{
    beginResetModel();
    m_dates.clear();
    m_offHour.clear();
    m_cells.clear();
    m_dates.reserve(static_cast<qsizetype>(records.size()));
    m_offHour.reserve(records.size());
    // Cells are stored row by row, so cell (r, c) lies at r * columnCount + c.
    m_cells.reserve(static_cast<qsizetype>(records.size() * m_columns.size()));
    for (const CRZKDataItem* record : records) {
        const _DATE_TIME_RZK t = record->GetTimeStamp();
        // The label shows day, month, year modulo 100, hour and minute, each as two digits.
        m_dates.push_back(QString::asprintf("%02u-%02u-%02u %02u:%02u", t.Day(), t.Month(), t.Year() % 100u, t.Hour(),
                                            t.Minute()));
        // A record that is not on a full hour is flagged so its row gets the off-hour colours.
        m_offHour.push_back(t.Minute() != 0);
        for (const SArchColumn& column : m_columns)
            m_cells.push_back(FormatArchColumn(column, *record));
    }
    endResetModel();
}

void CArchTableModel::Clear()
{
    SetRows({});
}

bool CArchTableModel::IsOffHour(int row) const
{
    // A row outside the stored range counts as on the hour, so it gets no colour.
    return row >= 0 && static_cast<size_t>(row) < m_offHour.size() && m_offHour[static_cast<size_t>(row)];
}

int CArchTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_dates.size());
}

int CArchTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CArchTableModel::RowColours(int row, int role) const
{
    // Rows on the hour return an empty variant, which leaves the view's default colours.
    if (!IsOffHour(row))
        return {};
    if (role == Qt::BackgroundRole)
        return OffHourBackground();
    if (role == Qt::ForegroundRole)
        return OffHourText();
    return {};
}

QVariant CArchTableModel::data(const QModelIndex& index, int role) const
{
    // Rows and columns beyond the stored ones give no data.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_cells[static_cast<qsizetype>(index.row()) * columnCount() + index.column()];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return RowColours(index.row(), role);
    default:
        return {};
    }
}

QVariant CArchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= rowCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_dates[section];
        // Date labels take the same off-hour colours as their row.
        return RowColours(section, role);
    }
    if (section < 0 || section >= columnCount())
        return {};
    const int id = m_columns[static_cast<size_t>(section)].id;
    switch (role) {
    case Qt::DisplayRole:
        // Column headers show a title and, as a tooltip, the field name, both looked up by the
        // column's id.
        return GetArchColumnTitle(id);
    case Qt::ToolTipRole:
        return GetArchFieldName(id);
    default:
        return {};
    }
}
