/*
 * Runs the group read and shows one table row per network, updated while network worker threads do
 * the reading. The constructor creates the CReadAllOp, registers this window as the observer, and
 * sets a handler for stored devices. Observer callbacks come from other threads, so each one posts
 * a queued lambda that edits the table on the window's own thread through SetCell. The table
 * exists only after OnInitDialog, which is why SetCell checks for it first.
 */
#include "dialogs/dlgreadall.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Table column indexes; COL_COUNT is the number of columns, which is five.
enum EColumn : int
{
    COL_NETWORK,
    COL_DEVICE,
    COL_STEP,
    COL_HOURS,
    COL_ERRORS,
    COL_COUNT,
};

}  // namespace

CDlgReadAll::CDlgReadAll(const CArrayEx<_PARAM_IO_OBJ>& objects, const QString& dbPath, IMessageSink* sink,
                         QWidget* parent)
    : CDlgDoCurOpGroup(objects, std::make_unique<CReadAllOp>(objects, dbPath), sink, parent),
      m_networks(ListNetworks(objects))
{
    GetOperation().SetObserver(this);
    // The handler runs on the writer thread, so the signal is emitted through a queued call on
    // this window's thread.
    GetOperation().SetStoredHandler([this](int idDev, bool stored) {
        QMetaObject::invokeMethod(this, [this, idDev, stored] { emit DeviceStored(idDev, stored); },
                                  Qt::QueuedConnection);
    });
}

CDlgReadAll::~CDlgReadAll()
{
    // Stopping here, in the derived destructor, happens before the members of this class are
    // destroyed.
    Frame().Stop();
}

void CDlgReadAll::OnInitDialog()
{
    // The base class builds the layout first; the table is then inserted into that layout below.
    CDlgDoCurOpGroup::OnInitDialog();
    // One row per network, in m_networks order; the index passed to each observer callback is used
    // directly as the row.
    m_table = new QTableWidget(static_cast<int>(m_networks.size()), COL_COUNT, this);
    m_table->setObjectName(QStringLiteral("networkTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Сеть"), QStringLiteral("Прибор"), QStringLiteral("Действие"),
                                        QStringLiteral("Часов"), QStringLiteral("Ошибок")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < static_cast<int>(m_networks.size()); ++row) {
        SetCell(row, COL_NETWORK, m_networks[static_cast<size_t>(row)]->net.name);
        SetCell(row, COL_STEP, QStringLiteral("Ожидание"));
        SetCell(row, COL_HOURS, QStringLiteral("0"));
        SetCell(row, COL_ERRORS, QStringLiteral("0"));
    }
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(COL_NETWORK, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_DEVICE, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_STEP, QHeaderView::Stretch);
    header->setSectionResizeMode(COL_HOURS, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COL_ERRORS, QHeaderView::ResizeToContents);
    // The minimum height shows at most eight rows plus one spare row under the header. For
    // example, 3 networks give 4 row heights, and 20 networks give 9.
    const int rows = qMin(static_cast<int>(m_networks.size()), 8);
    m_table->setMinimumHeight(header->sizeHint().height() + (rows + 1) * m_table->verticalHeader()->defaultSectionSize());
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Above the stretch that keeps "Прервать" at the bottom.
    box->insertWidget(box->count() - 2, m_table, 1);
    setMinimumWidth(640);
}

// Items are created on first use, with the hours and errors columns right-aligned. Calls made
// before the table exists, or with a row out of range, are ignored; the column is not checked.
void CDlgReadAll::SetCell(int row, int column, const QString& text)
{
    if (!m_table || row < 0 || row >= m_table->rowCount())
        return;
    QTableWidgetItem* item = m_table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column == COL_HOURS || column == COL_ERRORS)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
    }
    item->setText(text);
}

void CDlgReadAll::OnNetworkStarted(int index)
{
    // Called on a worker thread; the cell is changed later, on the window's thread.
    QMetaObject::invokeMethod(
        this, [this, index] { SetCell(index, COL_STEP, QStringLiteral("Соединение")); }, Qt::QueuedConnection);
}

void CDlgReadAll::OnNetworkProgress(int index, const SReadAllNetProgress& progress)
{
    // The progress value is captured by copy, so the queued lambda does not depend on the caller's
    // object after this returns.
    QMetaObject::invokeMethod(
        this,
        [this, index, progress] {
            SetCell(index, COL_DEVICE, progress.device);
            SetCell(index, COL_STEP, progress.step);
            SetCell(index, COL_HOURS, QString::number(progress.hours));
            SetCell(index, COL_ERRORS, QString::number(progress.errors));
        },
        Qt::QueuedConnection);
}

void CDlgReadAll::OnNetworkFinished(int index)
{
    QMetaObject::invokeMethod(
        this, [this, index] { SetCell(index, COL_STEP, QStringLiteral("Завершено")); }, Qt::QueuedConnection);
}
