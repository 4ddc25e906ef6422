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
#include <QSplitter>
#include <QVBoxLayout>

CDKSRZKFormViewArchBase::CDKSRZKFormViewArchBase(CDKSRZKDocBase* doc, int typeDev, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_typeDev(typeDev)
{
    m_range = new CArchRangeBox(this);
    m_model = new CArchTableModel(typeDev, this);
    m_table = new CArchTableView(m_model);
    m_chart = new CArchChart;
    m_chart->SetSeries(GetArchSeries(typeDev));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_chart);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({500, 500});

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_range);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(m_splitter, 1);

    connect(m_range, &CArchRangeBox::RangeChanged, this, &CDKSRZKFormViewArchBase::RangeChanged);
    if (m_doc)
        connect(m_doc, &CDKSRZKDocBase::Updated, this, &CDKSRZKFormViewArchBase::OnUpdate);
    ResetRange(QDateTime::currentSecsSinceEpoch());
}

CDKSRZKFormViewArchBase::~CDKSRZKFormViewArchBase() = default;

unsigned CDKSRZKFormViewArchBase::GetArchCapacity() const
{
    return PageArchCapacity(m_typeDev);
}

void CDKSRZKFormViewArchBase::GetArchRange(QDateTime& start, int& hours) const
{
    const int64_t last = m_range->GetLastHour();
    start = QDateTime::fromSecsSinceEpoch(last);
    hours = static_cast<int>(CountHoursInclusive(m_range->GetFirstHour(), last));
}

void CDKSRZKFormViewArchBase::ResetRange(int64_t now)
{
    m_range->SetFullRange(now - 3600, GetArchCapacity());
    if (!m_doc || !m_doc->IsArchPresent())
        m_chart->SetTimeSpan(m_range->FirstPicker()->minimumDateTime(), m_range->LastPicker()->maximumDateTime());
    ProposeFromStoredSpan();
}

void CDKSRZKFormViewArchBase::OnUpdate(int hint)
{
    ProposeFromStoredSpan();
    if (hint == CDKSRZKDocBase::HINT_ARCH_H)
        Refresh();
}

void CDKSRZKFormViewArchBase::ProposeFromStoredSpan()
{
    if (m_doc && !m_doc->IsArchPresent() && m_doc->IsStoredSpanKnown())
        m_range->ProposeFirstHour(TruncateToHour(m_doc->GetStoredLastHour()) + 3600);
}

void CDKSRZKFormViewArchBase::Refresh()
{
    if (!m_doc || m_doc->GetIdDev() == 0 || !m_doc->IsArchPresent()) {
        ClearData();
        return;
    }
    const std::vector<const CRZKDataItem*> rows = ArchRowsNewestFirst(m_doc->GetArchH(), GetArchKind(m_typeDev));
    m_model->SetRows(rows);
    m_chart->Fill(rows);
}

void CDKSRZKFormViewArchBase::ClearData()
{
    m_model->Clear();
    m_chart->Fill({});
}
