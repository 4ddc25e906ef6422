/*
 * Builds and drives the hourly archive page: a range box of two pickers, a source line, and a
 * splitter with the table above the chart. Three things change what is shown. The pickers'
 * RangeChanged both calls Refresh and is re-emitted by the page, document Updated hints go through
 * OnUpdate, and a one-minute timer lets "по" reach newer hours. Refresh merges the stored hours of
 * the range with those read in this window into m_shown, then fills the table, chart and source
 * line from it. m_capacityFloor and m_appliedStoredLast carry state between ResetRange,
 * ApplyStoredSpan and GetArchRange.
 */
#include "documents/formviewarch.h"

#include "device/rzkarchrec.h"
#include "documents/archchart.h"
#include "report/archchartseries.h"
#include "documents/archrangebox.h"
#include "documents/archrows.h"
#include "documents/archtablemodel.h"
#include "documents/archtableview.h"
#include "documents/dksrzkdocbase.h"
#include "operations/archrange.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A file name of the device and the range, without the characters file systems refuse.
QString ChartFileStem(const QString& device, const QDateTime& from, const QDateTime& to)
{
    // For example, device "РЗК 1/2" from 01.03 08:00 to 02.03 09:00 gives "РЗК
    // 1/2_20240301_08-20240302_09" before replacement, and "РЗК_1_2_20240301_08-20240302_09" after
    // it.
    QString stem = QStringLiteral("%1_%2-%3").arg(device, from.toString(QStringLiteral("yyyyMMdd_HH")),
                                                  to.toString(QStringLiteral("yyyyMMdd_HH")));
    // Each run of backslashes, slashes, colons, wildcards, quotes, angle brackets, bars or
    // whitespace becomes a single underscore.
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    return stem.replace(refused, QStringLiteral("_"));
}

}  // namespace

CDKSRZKFormViewArchBase::CDKSRZKFormViewArchBase(CDKSRZKDocBase* doc, int typeDev, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_typeDev(typeDev)
{
    m_range = new CArchRangeBox(this);
    m_model = new CArchTableModel(typeDev, this);
    // The table and chart get no parent here; adding them to the splitter below gives them one.
    m_table = new CArchTableView(m_model);
    m_chart = new CArchChart;
    m_chart->SetSeries(GetArchSeries(typeDev));
    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("archSource"));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_chart);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    // Table and chart start at equal height, and neither can be collapsed to nothing.
    m_splitter->setSizes({500, 500});

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_range);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(m_source);
    layout->addWidget(m_splitter, 1);

    // This runs before the picker signals are connected, and ResetRange refreshes and emits
    // RangeChanged on its own.
    ResetRange(QDateTime::currentSecsSinceEpoch());
    connect(m_range, &CArchRangeBox::RangeChanged, this, &CDKSRZKFormViewArchBase::Refresh);
    connect(m_range, &CArchRangeBox::RangeChanged, this, &CDKSRZKFormViewArchBase::RangeChanged);
    if (m_doc)
        connect(m_doc, &CDKSRZKDocBase::Updated, this, &CDKSRZKFormViewArchBase::OnUpdate);
    // A window left open offers the hours that end while it stays open.
    auto* clock = new QTimer(this);
    // Checks every minute, so a new hour is offered at most a minute after it becomes available.
    clock->setInterval(60 * 1000);
    connect(clock, &QTimer::timeout, this, [this] { ExtendToNow(QDateTime::currentSecsSinceEpoch()); });
    clock->start();
}

CDKSRZKFormViewArchBase::~CDKSRZKFormViewArchBase() = default;

unsigned CDKSRZKFormViewArchBase::GetArchCapacity() const
{
    return PageArchCapacity(m_typeDev);
}

void CDKSRZKFormViewArchBase::GetArchRange(QDateTime& start, int& hours) const
{
    const int64_t last = m_range->GetLastHour();
    // A read never starts before the capacity floor, even when ApplyStoredSpan has let the first
    // picker go back into older stored hours.
    int64_t first = std::max(m_range->GetFirstHour(), m_capacityFloor);
    if (m_doc && m_doc->IsStoredSpanKnown()) {
        const int64_t newestStored = TruncateToHour(m_doc->GetStoredLastHour());
        // The read starts after the newest stored hour only when "по" lies beyond it. For example,
        // with hours stored up to 05:00 and "по" at 10:00, the first hour becomes 06:00.
        if (TruncateToHour(last) > newestStored)
            first = std::max(first, newestStored + 3600);
    }
    // The start handed back is the last hour ("по"), not the first; the count reaches back from
    // it.
    start = QDateTime::fromSecsSinceEpoch(last);
    // When the stored hours already reach "по", the first hour lands after the last and the count
    // is 0.
    hours = TruncateToHour(first) <= TruncateToHour(last) ? static_cast<int>(CountHoursInclusive(first, last)) : 0;
}

void CDKSRZKFormViewArchBase::ResetRange(int64_t now)
{
    {
        // The blocker keeps SetFullRange from firing Refresh through the picker connection;
        // Refresh is called once below instead.
        const QSignalBlocker block(m_range);
        m_range->SetFullRange(now - 3600, GetArchCapacity());
    }
    // The floor is taken before ApplyStoredSpan widens the first limit, so it marks the capacity
    // bound and not the stored span.
    m_capacityFloor = m_range->GetFirstHour();
    // Resetting to -1 makes ApplyStoredSpan propose a first hour again, even when the stored span
    // has not changed.
    m_appliedStoredLast = -1;
    ApplyStoredSpan();
    Refresh();
    emit RangeChanged();
}

void CDKSRZKFormViewArchBase::ExtendToNow(int64_t now)
{
    // Uses the same one-hour lag as ResetRange, so the newest hour offered is the one before the
    // current hour.
    m_range->ExtendLastLimit(now - 3600);
}

void CDKSRZKFormViewArchBase::OnUpdate(int hint)
{
    // The value is kept so a change made by ApplyStoredSpan can be detected and answered with a
    // Refresh.
    const int64_t applied = m_appliedStoredLast;
    ApplyStoredSpan();
    if (hint == CDKSRZKDocBase::HINT_ARCH_H)
        CoverReadHours();
    // Hints other than the hourly archive rebuild the page only when the stored span moved the
    // pickers.
    if (hint == CDKSRZKDocBase::HINT_ARCH_H || applied != m_appliedStoredLast)
        Refresh();
}

void CDKSRZKFormViewArchBase::CoverReadHours()
{
    const std::vector<const CRZKDataItem*> rows = ArchRowsNewestFirst(m_doc->GetArchH(), GetArchKind(m_typeDev));
    if (rows.empty())
        return;
    // The rows come newest first, so the front row gives the newest hour and the back row the
    // oldest.
    const int64_t newest = TruncateToHour(ArchRowTime(*rows.front()).toSecsSinceEpoch());
    const int64_t oldest = TruncateToHour(ArchRowTime(*rows.back()).toSecsSinceEpoch());
    // A read takes the range shown, so this moves a picker only for hours read some other way.
    const QSignalBlocker block(m_range);
    if (newest > m_range->GetLastHour()) {
        // The limit is widened before the date is set, so the picker can take an hour beyond its
        // former end.
        m_range->ExtendLastLimit(newest);
        m_range->LastPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(newest));
    }
    if (oldest < TruncateToHour(m_range->GetFirstHour())) {
        m_range->WidenFirstLimit(oldest);
        m_range->FirstPicker()->setDateTime(QDateTime::fromSecsSinceEpoch(oldest));
    }
}

void CDKSRZKFormViewArchBase::ApplyStoredSpan()
{
    if (!m_doc || !m_doc->IsStoredSpanKnown())
        return;
    const int64_t storedFirst = TruncateToHour(m_doc->GetStoredFirstHour());
    const int64_t storedLast = TruncateToHour(m_doc->GetStoredLastHour());
    const QSignalBlocker block(m_range);
    // The first limit follows every stored span, but the proposed first hour changes only once for
    // each new newest stored hour.
    m_range->WidenFirstLimit(storedFirst);
    // Once the device was read in this window, the user's span stays.
    if (m_doc->IsArchPresent() || storedLast == m_appliedStoredLast)
        return;
    // This is recorded before proposing, so a repeated Updated with the same stored span leaves
    // the user's choice alone.
    m_appliedStoredLast = storedLast;
    const int capacity = static_cast<int>(GetArchCapacity());
    // The proposal takes at most a capacity of hours ending at the newest stored one. For example,
    // with a capacity of 24 and stored hours from 01.03 00:00 to 05.03 12:00, it proposes 04.03
    // 13:00.
    m_range->ProposeFirstHour(std::max(storedFirst, AddHours(storedLast, -(capacity - 1))));
}

void CDKSRZKFormViewArchBase::Refresh()
{
    // A page with no document, or with device id 0, shows nothing and cannot be exported.
    if (!m_doc || m_doc->GetIdDev() == 0) {
        ClearData();
        return;
    }
    const int64_t first = m_range->GetFirstHour();
    const int64_t last = m_range->GetLastHour();
    // This empty block stands in for the read archive until the device has been read in this
    // window.
    static const CRZKDataItemArchBlock kNone;
    // Stored hours are loaded for the range cut to whole hours, while BuildArchShown gets the raw
    // picker times.
    m_shown = BuildArchShown(m_doc->LoadStoredArch(TruncateToHour(first), TruncateToHour(last)),
                             m_doc->IsArchPresent() ? m_doc->GetArchH() : kNone, GetArchKind(m_typeDev), first, last);
    const std::vector<const CRZKDataItem*> rows = ArchRowsNewestFirst(m_shown.block, GetArchKind(m_typeDev));
    m_model->SetRows(rows);
    // The chart spans the whole hours of the range, matching the caption and the file stem.
    m_chart->SetTimeSpan(QDateTime::fromSecsSinceEpoch(TruncateToHour(first)),
                         QDateTime::fromSecsSinceEpoch(TruncateToHour(last)));
    m_chart->Fill(rows);
    m_source->setText(ArchSourceText(m_shown));
    const QDateTime from = QDateTime::fromSecsSinceEpoch(TruncateToHour(first));
    const QDateTime to = QDateTime::fromSecsSinceEpoch(TruncateToHour(last));
    const QString device = m_doc->GetDevName();
    // The caption reads like "Device, с 01.03.2024 08:00 по 02.03.2024 09:00", and the stem goes
    // to the chart as its file name.
    m_chart->SetCaption(QStringLiteral("%1, с %2 по %3").arg(device, from.toString(QStringLiteral("dd.MM.yyyy HH:00")),
                                                             to.toString(QStringLiteral("dd.MM.yyyy HH:00"))),
                        ChartFileStem(device, from, to));
    emit ShownChanged();
}

void CDKSRZKFormViewArchBase::ClearData()
{
    // Resetting m_shown makes CanExport false until the next Refresh.
    m_shown = SArchShown{};
    m_model->Clear();
    m_chart->Fill({});
    m_source->clear();
    emit ShownChanged();
}
