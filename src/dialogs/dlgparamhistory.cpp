/*
 * Shows the stored settings sets of one device and lists the differences either between one chosen
 * set and the device's current read, or between two chosen sets. The constructor builds the set
 * list, the comparison label with the difference list, and the buttons, then makes a first
 * selection. Every change of selection runs OnSelectionChanged, which rebuilds the label and the
 * list from scratch and enables loading. OnLoad copies the chosen set's groups into m_chosen and
 * accepts the window, and the caller then reads them through GetChosen.
 */
#include "dialogs/dlgparamhistory.h"

#include "operations/paramdiff.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// The time is read as seconds since the epoch and shown in local time.
QString HistoryTimeText(int64_t time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

CDlgParamHistory::CDlgParamHistory(const QString& device, std::vector<SParamHistorySet> sets,
                                   std::optional<SParamGroupSet> current, int64_t currentTime, QWidget* parent)
    : QDialog(parent), m_history(std::move(sets)), m_current(std::move(current)), m_currentTime(currentTime)
{
    setWindowTitle(QStringLiteral("История настроек"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Прибор: %1").arg(device), this));

    auto* split = new QSplitter(Qt::Horizontal, this);
    m_sets = new QTreeWidget(split);
    m_sets->setObjectName(QStringLiteral("sets"));
    m_sets->setHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Источник")});
    m_sets->setRootIsDecorated(false);
    m_sets->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are added in m_history order and the list is never sorted, so a row index is also an
    // index into m_history; OnSelectionChanged and OnLoad both rely on this.
    for (const SParamHistorySet& s : m_history)
        m_sets->addTopLevelItem(new QTreeWidgetItem({HistoryTimeText(s.time), ParamSourceText(s.source)}));
    m_sets->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_sets->setMinimumWidth(260);

    auto* right = new QWidget(split);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    m_compared = new QLabel(right);
    m_compared->setWordWrap(true);
    rightBox->addWidget(m_compared);
    m_diff = new QListWidget(right);
    m_diff->setObjectName(QStringLiteral("differences"));
    m_diff->setSelectionMode(QAbstractItemView::NoSelection);
    m_diff->setAlternatingRowColors(true);
    m_diff->setMinimumWidth(520);
    rightBox->addWidget(m_diff, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_load = buttons->addButton(QStringLiteral("Загрузить в страницы"), QDialogButtonBox::ActionRole);
    // The tooltip explains why the button may be disabled: loading is allowed only when a current
    // read exists.
    m_load->setToolTip(m_current ? QStringLiteral("Поставить выбранный набор в страницы параметров как изменения")
                                 : QStringLiteral("Сначала считайте параметры прибора"));
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_load, &QPushButton::clicked, this, &CDlgParamHistory::OnLoad);
    connect(m_sets, &QTreeWidget::itemSelectionChanged, this, &CDlgParamHistory::OnSelectionChanged);

    // By default the first row is selected and compared with the current read. With an empty
    // history nothing can be selected, so the handler is called directly to show the "no sets"
    // text and disable loading.
    if (!m_history.empty())
        SelectRows({0});
    else
        OnSelectionChanged();
}

// Rows outside the list are skipped because topLevelItem returns null for them, and an empty
// vector leaves nothing selected. The handler is called explicitly as well as by the signal; since
// it rebuilds everything, running it twice gives the same result.
void CDlgParamHistory::SelectRows(const std::vector<int>& rows)
{
    m_sets->clearSelection();
    for (int row : rows)
        if (QTreeWidgetItem* item = m_sets->topLevelItem(row))
            item->setSelected(true);
    OnSelectionChanged();
}

void CDlgParamHistory::OnSelectionChanged()
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_sets->selectedItems())
        rows.push_back(m_sets->indexOfTopLevelItem(item));
    // selectedItems comes back in the order the rows were clicked, so the rows are sorted: after
    // sorting, rows[0] is the newer set. For example, selecting row 3 and then row 0 gives older =
    // row 3 and newer = row 0.
    std::sort(rows.begin(), rows.end());
    m_diff->clear();
    // Loading needs exactly one chosen set and a current read; OnLoad checks the same rule again.
    m_load->setEnabled(rows.size() == 1 && m_current.has_value());

    const auto name = [this](int row) {
        const SParamHistorySet& s = m_history[static_cast<size_t>(row)];
        return QStringLiteral("%1 (%2)").arg(HistoryTimeText(s.time), ParamSourceText(s.source));
    };
    QStringList lines;
    if (rows.size() == 2) {
        // Rows run newest first: the lower row is the older set.
        const SParamHistorySet& older = m_history[static_cast<size_t>(rows[1])];
        const SParamHistorySet& newer = m_history[static_cast<size_t>(rows[0])];
        m_compared->setText(QStringLiteral("Различия: %1 → %2").arg(name(rows[1]), name(rows[0])));
        lines = DescribeParamChanges(older.groups, newer.groups);
    } else if (rows.size() == 1 && m_current) {
        m_compared->setText(QStringLiteral("Различия: %1 → текущее считывание %2")
                                .arg(name(rows[0]), HistoryTimeText(m_currentTime)));
        lines = DescribeParamChanges(m_history[static_cast<size_t>(rows[0])].groups, *m_current);
    } else if (rows.size() == 1) {
        m_compared->setText(QStringLiteral("Параметры прибора не считаны: выберите второй набор для сравнения."));
        return;
    } else {
        m_compared->setText(m_history.empty() ? QStringLiteral("Сохранённых наборов настроек нет.")
                                              : QStringLiteral("Выберите один набор (сравнение с текущим считыванием) "
                                                               "или два набора."));
        return;
    }
    // An empty comparison still shows one line, so the list is never blank after a comparison.
    if (lines.isEmpty())
        lines << QStringLiteral("Различий нет.");
    m_diff->addItems(lines);
}

// Returns the shown difference lines in list order, read back from the widget.
QStringList CDlgParamHistory::Differences() const
{
    QStringList lines;
    for (int i = 0; i < m_diff->count(); ++i)
        lines << m_diff->item(i)->text();
    return lines;
}

QString CDlgParamHistory::ComparedText() const
{
    return m_compared->text();
}

// The guard matches the enabling rule of the button, so a direct call with no valid choice changes
// nothing.
void CDlgParamHistory::OnLoad()
{
    const QList<QTreeWidgetItem*> chosen = m_sets->selectedItems();
    if (chosen.size() != 1 || !m_current)
        return;
    m_chosen = m_history[static_cast<size_t>(m_sets->indexOfTopLevelItem(chosen.front()))].groups;
    accept();
}
