/*
 * Shows what a finished connection test found: one table row per device result, a bold verdict, an
 * optional suggestion, and a button for the suggested answer timeout. The operation, the network
 * group, the database and the message sink are held by reference, so they must outlive the window.
 * Every label and row is built once in the constructor from the operation's results. The only
 * later change is OnApplyTimeout, which asks, stores the timeout through CObjTreeStore and records
 * that the network was changed.
 */
#include "dialogs/dlgpingresult.h"

#include "device/modeltable.h"
#include "operations/linesettings.h"
#include "operations/pingnetop.h"
#include "operations/scanstore.h"
#include "storage/prgsqlitedbdks.h"
#include "widgets/guimessagesink.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each item is enabled and selectable but has no editable flag, so cells can be selected but never
// edited.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

// Reply times are shown with one decimal, so 12.345 becomes "12.3". A device that never answered
// gets a dash, because its times mean nothing.
QTableWidgetItem* MsCell(double ms, bool shown)
{
    return Cell(shown ? QString::number(ms, 'f', 1) : QStringLiteral("—"), Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

CDlgPingResult::CDlgPingResult(const CPingNetOp& op, const _PARAM_IO_NET_DEVICE_GROUP& group, CPrgSQLiteDBDKS& db,
                               CGuiMessageSink& sink, QWidget* parent)
    : QDialog(parent), m_op(op), m_group(group), m_db(db), m_sink(sink)
{
    setObjectName(QStringLiteral("dlgPingResult"));
    setWindowTitle(QStringLiteral("Проверка связи - %1").arg(group.net.name));
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tablePing"));
    layout->addWidget(m_table, 1);
    m_verdict = new QLabel(m_op.VerdictText(), this);
    m_verdict->setObjectName(QStringLiteral("labelVerdict"));
    m_verdict->setWordWrap(true);
    QFont bold = m_verdict->font();
    bold.setBold(true);
    m_verdict->setFont(bold);
    layout->addWidget(m_verdict);
    m_suggestion = new QLabel(m_op.SuggestionText(), this);
    m_suggestion->setObjectName(QStringLiteral("labelSuggestion"));
    m_suggestion->setWordWrap(true);
    // The suggestion line takes no space when the operation has nothing to suggest.
    m_suggestion->setVisible(!m_op.SuggestionText().isEmpty());
    layout->addWidget(m_suggestion);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_applyTimeout = buttons->addButton(QStringLiteral("Установить время ожидания ответа..."), QDialogButtonBox::ActionRole);
    m_applyTimeout->setObjectName(QStringLiteral("buttonApplyTimeout"));
    // The timeout button appears only when the operation reports slow replies.
    m_applyTimeout->setVisible(m_op.RepliesAreSlow());
    connect(m_applyTimeout, &QPushButton::clicked, this, &CDlgPingResult::OnApplyTimeout);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FillTable();
    resize(760, 360);
}

QString CDlgPingResult::GetVerdict() const
{
    return m_verdict->text();
}

QString CDlgPingResult::GetSuggestion() const
{
    return m_suggestion->text();
}

void CDlgPingResult::FillTable()
{
    // There are eight columns, and the column count is taken from this list.
    const QStringList headers{QStringLiteral("Адрес"),  QStringLiteral("Прибор"),   QStringLiteral("Серийный номер"),
                              QStringLiteral("Ответы"), QStringLiteral("Мин, мс"),  QStringLiteral("Сред, мс"),
                              QStringLiteral("Макс, мс"), QStringLiteral("Ответил как")};
    const auto& results = m_op.GetResults();
    m_table->setColumnCount(static_cast<int>(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(static_cast<int>(results.size()));
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < static_cast<int>(results.size()); ++row) {
        const SPingDevResult& r = results[static_cast<size_t>(row)];
        // A device counts as answered if even one of the requests got a reply; only then are its
        // times shown.
        const bool answered = r.answers > 0;
        m_table->setItem(row, 0, Cell(QString::number(r.dev.num_net), Qt::AlignRight | Qt::AlignVCenter));
        m_table->setItem(row, 1, Cell(GetDevTypeName(r.dev.type_dev)));
        m_table->setItem(row, 2, Cell(r.dev.ser_num));
        // For example, "3 из 5" when three of five requests were answered; the total is the fixed
        // CPingNetOp::kPingRequests.
        m_table->setItem(row, 3, Cell(QStringLiteral("%1 из %2").arg(r.answers).arg(CPingNetOp::kPingRequests),
                                      Qt::AlignCenter));
        m_table->setItem(row, 4, MsCell(r.minMs, answered));
        m_table->setItem(row, 5, MsCell(r.meanMs, answered));
        m_table->setItem(row, 6, MsCell(r.maxMs, answered));
        // The first case that applies is used: no answer (the error if one was recorded); a
        // different model (its raw identification); otherwise the model and serial number, noting
        // a serial mismatch.
        QString said;
        if (!answered)
            said = r.error.isEmpty() ? QStringLiteral("Нет ответа") : r.error;
        else if (!r.modelMatches)
            said = QStringLiteral("%1 - другой тип прибора").arg(r.idStr);
        else
            said = r.serialMatches ? QStringLiteral("%1 № %2").arg(r.model, r.serNum)
                                   : QStringLiteral("%1 № %2 - другой серийный номер").arg(r.model, r.serNum);
        m_table->setItem(row, 7, Cell(said));
    }
    // Columns are first fitted to their contents, and then the last column takes the remaining
    // width.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void CDlgPingResult::OnApplyTimeout()
{
    // A zero suggestion means there is nothing to apply, so no question is asked.
    const uint32_t suggested = m_op.SuggestedTimeout();
    if (suggested == 0)
        return;
    if (!m_sink.AskYesNo(AnswerTimeoutQuestion(m_group.net, suggested),
                         QStringLiteral("Проверка связи")))
        return;
    // If storing fails, the store's last error is shown and the button stays enabled, so the user
    // can try again.
    CObjTreeStore store(m_db);
    if (!StoreNetAnswerTimeout(store, m_group.net.id_net_dev, suggested)) {
        m_sink.ShowError(store.GetLastErrorMessage(), QStringLiteral("Ошибка"));
        return;
    }
    // The caller reads the change through IsNetChanged. The button is disabled so the same value
    // is not stored twice.
    m_netChanged = true;
    m_applyTimeout->setEnabled(false);
}
