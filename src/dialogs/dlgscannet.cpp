/*
 * Scans an address range of one network for devices and lets the user add the new ones, or adopt
 * the line settings and answer timeout the scan found. OnStartScan runs a CDlgScanProgress through
 * the dialog runner. ShowFound sorts each found device into a state and an addable flag, and
 * FillTable rebuilds the table from these. m_found, m_states and m_addable are parallel vectors
 * indexed by table row. UpdateButtons derives every button's state from those vectors and the
 * network record. Each action stores through CObjTreeStore, sets m_netChanged on success, and
 * refreshes the table or the buttons.
 */
#include "dialogs/dlgscannet.h"

#include "dialogs/dlgnetprogress.h"
#include "operations/linesettings.h"
#include "operations/opresult.h"
#include "storage/prgsqlitedbdks.h"
#include "widgets/dialogrunner.h"
#include "widgets/guimessagesink.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used as the title of the questions asked by this window.
const QString kCaption = QStringLiteral("Поиск приборов");

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

// Only COM-port and modem networks can try other speeds, parities and modes.
bool IsSerialKind(int kind)
{
    return kind == CONNECT_COM || kind == CONNECT_MODEM;
}

}  // namespace

CDlgScanNet::CDlgScanNet(const _PARAM_IO_NET_DEVICE_GROUP& group, CPrgSQLiteDBDKS& db, CGuiMessageSink& sink,
                         const CDialogRunner& runner, QWidget* parent)
    : QDialog(parent), m_group(group), m_db(db), m_sink(sink), m_runner(runner)
{
    setObjectName(QStringLiteral("dlgScanNet"));
    setWindowTitle(QStringLiteral("Поиск приборов - %1").arg(group.net.name));
    auto* layout = new QVBoxLayout(this);

    auto* params = new QGroupBox(QStringLiteral("Параметры поиска"), this);
    auto* grid = new QGridLayout(params);
    m_from = new QSpinBox(params);
    m_from->setObjectName(QStringLiteral("spinFrom"));
    // Both ends of the address range are limited to 1-247, and the full range is the default.
    m_from->setRange(1, 247);
    m_from->setValue(1);
    m_to = new QSpinBox(params);
    m_to->setObjectName(QStringLiteral("spinTo"));
    m_to->setRange(1, 247);
    m_to->setValue(247);
    m_timeout = new QSpinBox(params);
    m_timeout->setObjectName(QStringLiteral("spinTimeout"));
    m_timeout->setRange(10, 300000);
    m_timeout->setSingleStep(50);
    // A stored timeout below 10 ms is shown as 10, the lowest value the spin box allows.
    m_timeout->setValue(static_cast<int>(std::max<uint32_t>(NetAnswerTimeout(group.net), 10)));
    m_sweep = new QCheckBox(QStringLiteral("Перебирать скорость, паритет и режим (RTU/ASCII)"), params);
    m_sweep->setObjectName(QStringLiteral("checkSweep"));
    // The sweep check box is disabled on other connection kinds. The request also tests isEnabled,
    // so a ticked but disabled box does not count.
    m_sweep->setEnabled(IsSerialKind(group.net.type_connect));
    m_start = new QPushButton(QStringLiteral("Начать поиск"), params);
    m_start->setObjectName(QStringLiteral("buttonStart"));
    m_netSettings = new QLabel(params);
    grid->addWidget(new QLabel(QStringLiteral("Адреса с"), params), 0, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("по"), params));
    range->addWidget(m_to);
    range->addStretch(1);
    grid->addLayout(range, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Время ожидания ответа, мс"), params), 1, 0);
    grid->addWidget(m_timeout, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_sweep, 2, 0, 1, 2);
    grid->addWidget(m_netSettings, 3, 0, 1, 2);
    grid->addWidget(m_start, 0, 2, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    layout->addWidget(params);

    m_status = new QLabel(QStringLiteral("Поиск не выполнялся."), this);
    m_status->setObjectName(QStringLiteral("labelStatus"));
    layout->addWidget(m_status);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableFound"));
    m_table->setColumnCount(COL_COUNT);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Адрес"), QStringLiteral("Тип"), QStringLiteral("Серийный номер"),
                                        QStringLiteral("Идентификатор"), QStringLiteral("Ответ, мс"),
                                        QStringLiteral("Настройки линии"), QStringLiteral("Состояние")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_add = buttons->addButton(QStringLiteral("Добавить выбранные"), QDialogButtonBox::ActionRole);
    m_add->setObjectName(QStringLiteral("buttonAdd"));
    m_applySettings = buttons->addButton(QStringLiteral("Применить настройки сети"), QDialogButtonBox::ActionRole);
    m_applySettings->setObjectName(QStringLiteral("buttonApplySettings"));
    m_applyTimeout = buttons->addButton(QStringLiteral("Время ожидания ответа..."), QDialogButtonBox::ActionRole);
    m_applyTimeout->setObjectName(QStringLiteral("buttonApplyTimeout"));
    layout->addWidget(buttons);

    connect(m_start, &QPushButton::clicked, this, [this] { OnStartScan(); });
    connect(m_add, &QPushButton::clicked, this, &CDlgScanNet::OnAddSelected);
    connect(m_applySettings, &QPushButton::clicked, this, &CDlgScanNet::OnApplySettings);
    connect(m_applyTimeout, &QPushButton::clicked, this, &CDlgScanNet::OnApplyTimeout);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Keeps the upper address at least the lower one: raising "from" to 100 while "to" is 50 lifts
    // "to" to 100.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int v) { m_to->setMinimum(v); });
    // The table's itemChanged fires when the user ticks or clears a check box, so the Add button
    // follows the check marks.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
    resize(820, 460);
}

QString CDlgScanNet::GetStatusText() const
{
    return m_status->text();
}

// On any result other than success or cancel, the error is shown and the previous table is left as
// it was. The code is returned to the caller in every case.
int CDlgScanNet::OnStartScan()
{
    const SScanRequest request{m_from->value(), m_to->value(), static_cast<uint32_t>(m_timeout->value()),
                               m_sweep->isEnabled() && m_sweep->isChecked()};
    CDlgScanProgress progress(m_group.net, request, &m_sink, this);
    const int code = m_runner.Exec(progress);
    if (code != OP_RESULT_OK && code != OP_RESULT_CANCEL) {
        ShowOpResult(progress.GetLastErrorText(), &m_sink, code);
        return code;
    }
    // A cancelled scan still shows what it found; nothing is stored unless asked for.
    ShowFound(progress.Op().GetFound(), code == OP_RESULT_CANCEL);
    return code;
}

// Checks run in a fixed order: a device already in the network comes first, then an unrecognised
// type (type_dev 0); only the rest are new and addable. For example, a cancelled scan with 3 finds
// reads "Поиск прерван. Найдено приборов: 3."
void CDlgScanNet::ShowFound(const std::vector<SFoundDevice>& found, bool cancelled)
{
    m_found = found;
    m_states.assign(found.size(), QString());
    m_addable.assign(found.size(), false);
    for (size_t i = 0; i < found.size(); ++i) {
        if (IsFoundDevicePresent(found[i], m_group.devices)) {
            m_states[i] = QStringLiteral("Есть в сети");
        } else if (found[i].type_dev == 0) {
            m_states[i] = QStringLiteral("Тип не распознан");
        } else {
            m_states[i] = QStringLiteral("Новый");
            m_addable[i] = true;
        }
    }
    m_status->setText((cancelled ? QStringLiteral("Поиск прерван. ") : QString())
                      + QStringLiteral("Найдено приборов: %1.").arg(found.size()));
    FillTable();
}

void CDlgScanNet::FillTable()
{
    // Signals are blocked while the items are replaced, so the handler does not run for every
    // setItem; UpdateButtons is called once at the end instead.
    const QSignalBlocker block(m_table);
    m_table->setRowCount(static_cast<int>(m_found.size()));
    for (int row = 0; row < static_cast<int>(m_found.size()); ++row) {
        const SFoundDevice& d = m_found[static_cast<size_t>(row)];
        const bool addable = m_addable[static_cast<size_t>(row)];
        QTableWidgetItem* address = Cell(QString::number(d.address), Qt::AlignRight | Qt::AlignVCenter);
        // Only addable rows get a check box, and it starts ticked, so "Добавить выбранные" works
        // at once on every new device.
        if (addable) {
            address->setFlags(address->flags() | Qt::ItemIsUserCheckable);
            address->setCheckState(Qt::Checked);
        }
        m_table->setItem(row, COL_ADDRESS, address);
        m_table->setItem(row, COL_MODEL, Cell(d.model));
        m_table->setItem(row, COL_SERIAL, Cell(d.serNum));
        m_table->setItem(row, COL_ID_TEXT, Cell(d.idStr));
        m_table->setItem(row, COL_REPLY, Cell(QString::number(d.replyMs, 'f', 1), Qt::AlignRight | Qt::AlignVCenter));
        m_table->setItem(row, COL_SETTINGS, Cell(LineSettingsText(d.settings)));
        m_table->setItem(row, COL_STATE, Cell(m_states[static_cast<size_t>(row)]));
    }
    // The last column takes the rest of the width again once the others fit their contents.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    UpdateButtons();
}

// Takes the settings of the first device found. With nothing found it returns the network's own
// settings, so comparing the two shows no change.
SLineSettings CDlgScanNet::FoundSettings() const
{
    return m_found.empty() ? NetLineSettings(m_group.net) : m_found.front().settings;
}

// The network label is refreshed here as well, because applying settings or a timeout changes the
// record it shows.
void CDlgScanNet::UpdateButtons()
{
    m_netSettings->setText(QStringLiteral("Настройки сети: %1, время ожидания ответа %2 мс")
                               .arg(LineSettingsText(NetLineSettings(m_group.net)))
                               .arg(NetAnswerTimeout(m_group.net)));
    bool anyChecked = false;
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (QTableWidgetItem* item = m_table->item(row, COL_ADDRESS))
            anyChecked = anyChecked || ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked);
    m_add->setEnabled(anyChecked);
    m_applySettings->setEnabled(!m_found.empty() && !(FoundSettings() == NetLineSettings(m_group.net)));
    // The suggestion is based on the slowest reply among the devices found. It is computed even
    // for an empty list, but it is shown and compared only when there are finds.
    const uint32_t suggested = SuggestAnswerTimeout(SlowestReplyMs(m_found));
    m_applyTimeout->setText(m_found.empty() ? QStringLiteral("Время ожидания ответа...")
                                            : QStringLiteral("Время ожидания ответа %1 мс...").arg(suggested));
    m_applyTimeout->setEnabled(!m_found.empty() && suggested != NetAnswerTimeout(m_group.net));
}

// Gathers the ticked rows, keeping each row's index next to its device, so that results[i] is
// written back to row rows[i].
void CDlgScanNet::OnAddSelected()
{
    std::vector<SFoundDevice> chosen;
    std::vector<int> rows;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* item = m_table->item(row, COL_ADDRESS);
        if (item && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked) {
            chosen.push_back(m_found[static_cast<size_t>(row)]);
            rows.push_back(row);
        }
    }
    if (chosen.empty())
        return;
    CObjTreeStore store(m_db);
    const std::vector<SFoundAddResult> results = AddFoundDevices(store, m_group.net.id_net_dev, chosen, m_group.devices);
    QString refusal;
    for (size_t i = 0; i < results.size(); ++i) {
        const auto row = static_cast<size_t>(rows[i]);
        switch (results[i].outcome) {
        case EFoundAdd::Added:
            m_states[row] = QStringLiteral("Добавлен");
            m_addable[row] = false;
            m_netChanged = true;
            break;
        case EFoundAdd::Present:
            m_states[row] = QStringLiteral("Есть в сети");
            m_addable[row] = false;
            break;
        case EFoundAdd::UnknownModel:
            m_states[row] = QStringLiteral("Тип не распознан");
            m_addable[row] = false;
            break;
        // A refused device stays addable, so its row keeps its check box for another try. Only the
        // first refusal message is shown.
        case EFoundAdd::Refused:
            m_states[row] = QStringLiteral("Не добавлен");
            if (refusal.isEmpty())
                refusal = results[i].message;
            break;
        }
    }
    // The table is rebuilt so that rows which were added, already present or unrecognised lose
    // their check boxes.
    FillTable();
    if (!refusal.isEmpty())
        m_sink.ShowError(refusal, QStringLiteral("Ошибка"));
}

// After the question is confirmed, the settings are stored first. The in-memory network record is
// updated only if storing succeeds.
void CDlgScanNet::OnApplySettings()
{
    const SLineSettings settings = FoundSettings();
    if (!m_sink.AskYesNo(QStringLiteral("Изменить настройки сети \"%1\": %2 вместо %3?")
                             .arg(m_group.net.name, LineSettingsText(settings),
                                  LineSettingsText(NetLineSettings(m_group.net))),
                         kCaption))
        return;
    CObjTreeStore store(m_db);
    if (!StoreNetLineSettings(store, m_group.net.id_net_dev, settings)) {
        m_sink.ShowError(store.GetLastErrorMessage(), QStringLiteral("Ошибка"));
        return;
    }
    // From now on the first find's settings equal the network's, so UpdateButtons disables this
    // button.
    SetNetLineSettings(m_group.net, settings);
    m_netChanged = true;
    UpdateButtons();
}

// The timeout is computed the same way as the number in the button's label, so the value asked
// about is the value shown.
void CDlgScanNet::OnApplyTimeout()
{
    if (m_found.empty())
        return;
    const uint32_t suggested = SuggestAnswerTimeout(SlowestReplyMs(m_found));
    if (!m_sink.AskYesNo(AnswerTimeoutQuestion(m_group.net, suggested),
                         kCaption))
        return;
    CObjTreeStore store(m_db);
    if (!StoreNetAnswerTimeout(store, m_group.net.id_net_dev, suggested)) {
        m_sink.ShowError(store.GetLastErrorMessage(), QStringLiteral("Ошибка"));
        return;
    }
    // Once the record holds the suggested value, the button's condition is false and it is
    // disabled.
    SetNetAnswerTimeout(m_group.net, suggested);
    m_netChanged = true;
    UpdateButtons();
}
