/*
 * Builds the range box: two hour pickers, each with its own arrow buttons, laid out as "с … по …".
 * Each picker's value serves as a limit of the other, which keeps the two ordered. SetFullRange
 * sets both limits and both values with signals blocked and then emits a single RangeChanged.
 * After that, every edit, step or proposal goes through the pickers' own limits, and each change
 * emits RangeChanged.
 */
#include "documents/archrangebox.h"

#include "widgets/spinarrows.h"
#include "widgets/russiandates.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

QDateTime Local(int64_t time)
{
    // Converts seconds since 1970 to the local time that the pickers show.
    return QDateTime::fromSecsSinceEpoch(time);
}

QDateTimeEdit* MakePicker(QWidget* parent)
{
    auto* picker = new QDateTimeEdit(parent);
    // Only the date and hour are shown; the minutes stay as they were set.
    picker->setDisplayFormat(QStringLiteral("dd.MM HH:00"));
    UseRussianDates(picker);
    // The picker's own buttons are hidden, and separate arrows step it by whole hours instead.
    picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    picker->setAlignment(Qt::AlignCenter);
    return picker;
}

// Arrows with no buddy: they only report a step of +1 or -1 hour.
CSpinArrows* MakeArrows(QWidget* parent, int height, const std::function<void(int)>& step)
{
    // No buddy is given, so the arrows only report clicks, and the step callback moves the picker.
    auto* arrows = new CSpinArrows(nullptr, parent);
    arrows->setFixedSize(height * 3 / 4, height);
    arrows->UpButton()->setFixedSize(height * 3 / 4, height / 2);
    // The lower button takes the remaining height, so for an odd height the two buttons still fill
    // the column. For example, a height of 25 gives 12 and 13.
    arrows->DownButton()->setFixedSize(height * 3 / 4, height - height / 2);
    QObject::connect(arrows->UpButton(), &QToolButton::clicked, arrows, [step] { step(1); });
    QObject::connect(arrows->DownButton(), &QToolButton::clicked, arrows, [step] { step(-1); });
    return arrows;
}

bool Within(const QDateTimeEdit* picker, const QDateTime& t)
{
    // The check is inclusive at both ends, like the picker's own limits.
    return t >= picker->minimumDateTime() && t <= picker->maximumDateTime();
}

}  // namespace

CArchRangeBox::CArchRangeBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Считывать архивы"), parent), m_first(MakePicker(this)), m_last(MakePicker(this))
{
    // The arrows take the picker's preferred height so the two line up.
    const int height = m_first->sizeHint().height();
    m_firstSpin = MakeArrows(this, height, [this](int n) { StepFirstHour(n); });
    m_lastSpin = MakeArrows(this, height, [this](int n) { StepLastHour(n); });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("с"), this));
    layout->addWidget(m_first);
    layout->addWidget(m_firstSpin);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("по"), this));
    layout->addWidget(m_last);
    layout->addWidget(m_lastSpin);
    layout->addStretch(1);

    connect(m_first, &QDateTimeEdit::dateTimeChanged, this, &CArchRangeBox::OnFirstChanged);
    connect(m_last, &QDateTimeEdit::dateTimeChanged, this, &CArchRangeBox::OnLastChanged);
}

void CArchRangeBox::SetFullRange(int64_t reference, unsigned capacity)
{
    const int64_t last = reference;
    // The span covers capacity hours that end at the reference. For example, a capacity of 3 puts
    // "с" two hours before "по", while 0 or 1 makes both ends the reference hour.
    const int64_t first = capacity > 1 ? AddHours(reference, -static_cast<int>(capacity - 1)) : reference;
    {
        // Signals are blocked so that OnFirstChanged and OnLastChanged do not tighten limits
        // against half-set ranges. One RangeChanged follows once both pickers are set.
        const QSignalBlocker blockFirst(m_first);
        const QSignalBlocker blockLast(m_last);
        m_last->setDateTimeRange(Local(first), Local(last));
        m_last->setDateTime(Local(last));
        m_first->setDateTimeRange(Local(first), Local(last));
        m_first->setDateTime(Local(first));
    }
    emit RangeChanged();
}

void CArchRangeBox::WidenFirstLimit(int64_t first)
{
    if (Local(first) < m_first->minimumDateTime())
        m_first->setMinimumDateTime(Local(first));
}

void CArchRangeBox::ExtendLastLimit(int64_t last)
{
    if (Local(last) > m_last->maximumDateTime())
        m_last->setMaximumDateTime(Local(last));
}

int64_t CArchRangeBox::GetFirstHour() const
{
    return m_first->dateTime().toSecsSinceEpoch();
}

int64_t CArchRangeBox::GetLastHour() const
{
    return m_last->dateTime().toSecsSinceEpoch();
}

void CArchRangeBox::ProposeFirstHour(int64_t first)
{
    const int64_t lowest = m_first->minimumDateTime().toSecsSinceEpoch();
    const int64_t highest = m_first->maximumDateTime().toSecsSinceEpoch();
    // The upper bound is raised to at least the lower one, so std::clamp never receives an
    // inverted range.
    m_first->setDateTime(Local(std::clamp(first, lowest, std::max(lowest, highest))));
}

bool CArchRangeBox::StepFirstHour(int hours)
{
    const QDateTime t = Local(AddHours(GetFirstHour(), hours));
    // A step that falls outside the limits leaves the picker unchanged and is reported as false.
    if (!Within(m_first, t))
        return false;
    m_first->setDateTime(t);
    return true;
}

bool CArchRangeBox::StepLastHour(int hours)
{
    const QDateTime t = Local(AddHours(GetLastHour(), hours));
    if (!Within(m_last, t))
        return false;
    m_last->setDateTime(t);
    return true;
}

void CArchRangeBox::OnFirstChanged()
{
    // "по" may not go earlier than "с", and this limit keeps the pair in order when "с" moves.
    m_last->setMinimumDateTime(m_first->dateTime());
    emit RangeChanged();
}

void CArchRangeBox::OnLastChanged()
{
    // The mirror rule: "с" may not go later than "по".
    m_first->setMaximumDateTime(m_last->dateTime());
    emit RangeChanged();
}
