/*
 * Builds one parameters page, either as a grid of fields (label, edit, list or check box, spin
 * arrows) or as the weekly grid of hour cells. It fills the page from page values and collects
 * them back. Each control remembers what it was filled with (value, text or list index), and
 * ValueOf and Collect return that stored value while the shown text or index is unchanged, so
 * rounding in an edit never reads as a change. Fill calls SetSystemKind first, so labels and
 * ranges follow the kind before values are shown. Changed passes every edit on as ParamChanged
 * unless the page is muted.
 */
#include "documents/parampage.h"

#include "widgets/editreal.h"
#include "widgets/spinarrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace {

// The weekly grid has 7 day rows and 4 hour columns, 28 cells in all, stored day by day.
constexpr int kWeekDays = 7;
constexpr int kWeekColumns = 4;

// Columns of one field in the grid: label, control, spin.
constexpr int kFieldColumns = 3;
// An empty column between two columns of fields.
constexpr int kGapColumns = 1;

// A centred heading: bold for a column title, plain for its subtitle.
QLabel* Heading(const QString& text, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

}  // namespace

// A block with column index n starts at grid column n*4 (label, edit, spin, gap), so column 2
// starts at grid column 8. nextRow counts rows per column, so blocks of one column stack while
// every other column starts again at row 0.
CParamPage::CParamPage(int type_dev, EParamPage page, const std::vector<SColumn>& columns, QWidget* parent)
    : QWidget(parent), m_type(type_dev), m_page(page)
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Blocks of the same column stand one below the other.
    std::map<int, int> nextRow;
    int columnCount = 0;
    int rows = 0;
    for (const SColumn& column : columns) {
        const int col = column.column * (kFieldColumns + kGapColumns);
        columnCount = std::max(columnCount, column.column + 1);
        int& row = nextRow[column.column];
        // A later block in the same column gets an 8-pixel spacer row before it.
        if (row > 0)
            grid->setRowMinimumHeight(row++, 8);
        if (!column.title.isEmpty())
            grid->addWidget(Heading(column.title, this, true), row++, col, 1, kFieldColumns);
        if (!column.subtitle.isEmpty())
            grid->addWidget(Heading(column.subtitle, this, false), row++, col, 1, kFieldColumns);
        for (const SSysField* field : column.fields)
            AddField(grid, row++, col, field);
        // rows ends as the height of the tallest column, so the time line sits below all of them.
        rows = std::max(rows, row);
    }
    // Gap columns get a width only between field columns and not after the last one: with 3
    // columns, grid columns 3 and 7.
    for (int c = 0; c + 1 < columnCount; ++c)
        grid->setColumnMinimumWidth(c * (kFieldColumns + kGapColumns) + kFieldColumns, 18);
    // The stretch column after the last field column and the stretch row under the tallest column
    // keep the fields packed to the top left.
    grid->setColumnStretch(columnCount * (kFieldColumns + kGapColumns), 1);
    grid->setRowStretch(rows, 1);
    // The time line starts past the stretch row and spans every field column plus the stretch
    // column.
    AddWriteTime(grid, rows + 1, columnCount * (kFieldColumns + kGapColumns) + 1);
    // Edits show their range's initial value until Fill is called.
    ShowInitial();
}

// m_page keeps its default and m_controls stays empty, so the field paths of Fill, Collect and
// IsValid find nothing and only m_weekCells count.
CParamPage::CParamPage(int type_dev, QWidget* parent) : QWidget(parent), m_type(type_dev), m_week(true)
{
    static const char16_t* const kDays[] = {u"ПН", u"ВТ", u"СР", u"ЧТ", u"ПТ", u"СБ", u"ВС"};
    static const char16_t* const kColumns[] = {u"Норма 1", u"Ниже 1", u"Норма 2", u"Ниже 2"};
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // Each hour column takes three grid columns (edit, spin, ": 00") after the day label column,
    // so heading c starts at grid column 1 + 3c.
    for (int c = 0; c < kWeekColumns; ++c)
        grid->addWidget(Heading(QString::fromUtf16(kColumns[c]), this, true), 0, 1 + c * 3, 1, 3);
    m_weekCells.resize(kWeekDays * kWeekColumns, nullptr);
    for (int day = 0; day < kWeekDays; ++day) {
        grid->addWidget(new QLabel(QString::fromUtf16(kDays[day]), this), day + 1, 0);
        for (int c = 0; c < kWeekColumns; ++c) {
            CEditReal* cell = MakeEdit(&GetWeekHourRange());
            cell->setFixedWidth(cell->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
            auto* spin = new CSpinArrows(cell, this);
            grid->addWidget(cell, day + 1, 1 + c * 3);
            grid->addWidget(spin, day + 1, 2 + c * 3);
            grid->addWidget(new QLabel(QStringLiteral(": 00"), this), day + 1, 3 + c * 3);
            // Index day*4 + c: the "Ниже 1" cell of Tuesday (day 1, c 1) is cell 5, the block's
            // point order.
            m_weekCells[static_cast<size_t>(day * kWeekColumns + c)] = cell;
        }
    }
    grid->setColumnStretch(kWeekColumns * 3 + 1, 1);
    grid->setRowStretch(kWeekDays + 1, 1);
    // Row 9 lies below the stretch row 8. The span of 14 covers the 13 cell columns and the
    // stretch column.
    AddWriteTime(grid, kWeekDays + 2, kWeekColumns * 3 + 2);
    ShowInitial();
}

// m_writeTime is created only here, so SetWriteTime needs one of the constructors to have run this
// first. The panel is at least as wide as the sample date text.
void CParamPage::AddWriteTime(QGridLayout* grid, int row, int span)
{
    auto* line = new QWidget(this);
    auto* box = new QHBoxLayout(line);
    box->setContentsMargins(0, 8, 0, 0);
    box->addWidget(new QLabel(QStringLiteral("Дата и время записи в прибор"), line));
    m_writeTime = new QLabel(line);
    m_writeTime->setFrameShape(QFrame::StyledPanel);
    m_writeTime->setMinimumWidth(m_writeTime->fontMetrics().horizontalAdvance(QStringLiteral(" 00 сент. 0000 00:00:00 ")));
    box->addWidget(m_writeTime);
    box->addStretch(1);
    grid->addWidget(line, row, 0, 1, span);
}

// textChanged also fires when code sets the text, not only when the user types, so text set during
// Fill can reach Changed; SetMuted decides whether it is posted.
CEditReal* CParamPage::MakeEdit(const SParamRange* range)
{
    auto* edit = new CEditReal(this);
    ApplyRange(edit, range);
    edit->setAlignment(Qt::AlignRight);
    connect(edit, &QLineEdit::textChanged, this, &CParamPage::Changed);
    return edit;
}

// A null range leaves the edit's earlier limits in place, including when SetSystemKind finds no
// range for the new kind.
void CParamPage::ApplyRange(CEditReal* edit, const SParamRange* range)
{
    if (!range)
        return;
    edit->SetRange(range->min, range->max);
    edit->SetStep(range->step);
    edit->SetDecimals(range->decimals);
    // A missing special text is passed as an empty string together with its value.
    edit->SetSpecials(range->below.text ? QString::fromUtf16(range->below.text) : QString(),
                      range->above.text ? QString::fromUtf16(range->above.text) : QString(), range->below.value,
                      range->above.value);
}

// The label follows the current m_kind; SetSystemKind later relabels only fields that have a label
// for the second kind.
void CParamPage::AddField(QGridLayout* grid, int row, int column, const SSysField* field)
{
    SControl c;
    c.field = field;
    const QString label = GetSysFieldLabel(*field, m_kind);
    switch (field->kind) {
    case SF_NUMBER: {
        c.label = new QLabel(label, this);
        // The range is looked up by model, page, control and current kind; with none, MakeEdit
        // sets no limits.
        c.edit = MakeEdit(GetParamRange(m_type, m_page, field->control, m_kind));
        c.edit->setMinimumWidth(c.edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")));
        c.edit->setMaximumWidth(c.edit->minimumWidth() * 3 / 2);
        auto* spin = new CSpinArrows(c.edit, this);
        grid->addWidget(c.label, row, column);
        grid->addWidget(c.edit, row, column + 1);
        grid->addWidget(spin, row, column + 2);
        break;
    }
    case SF_LIST:
    case SF_LIST_PLUS1:
    case SF_BIT_LIST:
        c.label = new QLabel(label, this);
        c.combo = new QComboBox(this);
        c.combo->addItems(GetSysFieldChoices(*field));
        // Index -1 shows no choice until Fill; ValueOf gives 0 for such a list if it was never
        // filled.
        c.combo->setCurrentIndex(-1);
        // activated fires only on a user's choice and not on setCurrentIndex, so Fill posts
        // nothing through lists.
        connect(c.combo, &QComboBox::activated, this, &CParamPage::Changed);
        grid->addWidget(c.label, row, column);
        grid->addWidget(c.combo, row, column + 1, 1, 2);
        break;
    case SF_CHECK:
        c.check = new QCheckBox(label, this);
        // clicked fires only on a user's click and not on setChecked, so Fill posts nothing
        // through check boxes.
        connect(c.check, &QCheckBox::clicked, this, &CParamPage::Changed);
        grid->addWidget(c.check, row, column, 1, kFieldColumns);
        break;
    }
    // Controls are keyed by control id; a second field with the same id replaces the first in the
    // map.
    m_controls[field->control] = c;
}

// Edits with no initial value stay blank; every week cell starts at SYS_WEEK_NO_SWITCH.
void CParamPage::ShowInitial()
{
    for (auto& [control, c] : m_controls) {
        if (!c.edit)
            continue;
        const SParamRange* range = GetParamRange(m_type, m_page, control, m_kind);
        if (range && range->initial)
            c.edit->SetRealValue(*range->initial);
    }
    for (CEditReal* cell : m_weekCells)
        cell->SetRealValue(SYS_WEEK_NO_SWITCH);
}

void CParamPage::Changed()
{
    if (!m_muted)
        emit ParamChanged();
}

// Each edit is re-ranged for the kind and then revalidated, so its current text is checked against
// the new range.
void CParamPage::SetSystemKind(int kind)
{
    m_kind = kind;
    for (auto& [control, c] : m_controls) {
        if (c.label && c.field->labelKind2)
            c.label->setText(GetSysFieldLabel(*c.field, kind));
        if (c.edit) {
            ApplyRange(c.edit, GetParamRange(m_type, m_page, control, kind));
            c.edit->Revalidate();
        }
    }
}

void CParamPage::SetWriteTime(const QString& text)
{
    m_writeTime->setText(text);
}

void CParamPage::Fill(const CSysFieldValues& values, int systemKind)
{
    SetSystemKind(systemKind);
    if (m_week) {
        m_weekFilled.assign(m_weekCells.size(), 0.0);
        m_weekFilledText.assign(m_weekCells.size(), QString());
        // Each cell's hour and shown text are stored, so Collect can tell an untouched cell from
        // an edited one.
        for (size_t i = 0; i < m_weekCells.size(); ++i) {
            m_weekFilled[i] = values.weekHours[i];
            m_weekCells[i]->SetRealValue(values.weekHours[i]);
            m_weekFilledText[i] = m_weekCells[i]->text();
        }
        return;
    }
    for (auto& [control, c] : m_controls) {
        // A control whose value is missing from the record keeps its current contents and stays
        // unfilled, so Collect gives back whatever it shows.
        if (!values.Has(c.field->page, control))
            continue;
        const double v = values.Get(c.field->page, control);
        c.filled = true;
        c.filledValue = v;
        if (c.edit) {
            c.edit->SetRealValue(v);
            c.filledText = c.edit->text();
        } else if (c.combo) {
            // A value that is negative, not finite or not below the item count shows no choice.
            // filledValue still keeps the raw code: code 7 in a 5-item list shows blank, and
            // ValueOf returns 7 until an item is chosen.
            const int index = std::isfinite(v) && v >= 0 && v < c.combo->count() ? static_cast<int>(v) : -1;
            c.combo->setCurrentIndex(index);
            c.filledIndex = index;
        } else if (c.check) {
            c.check->setChecked(v != 0.0);
            c.filledIndex = v != 0.0 ? 1 : 0;
        }
    }
}

// Edits return the filled value while their text matches the filled text. Otherwise they return
// the parsed text.
double CParamPage::ValueOf(const SControl& c) const
{
    if (c.edit) {
        if (c.filled && c.edit->text() == c.filledText)
            return c.filledValue;
        return c.edit->GetRealValue();
    }
    if (c.combo) {
        // A stored code no item stands for is given back as it came until an item is chosen.
        if (c.filled && c.combo->currentIndex() == c.filledIndex)
            return c.filledValue;
        // A list that was never filled and has no choice gives 0.
        return c.combo->currentIndex() < 0 ? 0.0 : c.combo->currentIndex();
    }
    if (c.check)
        return c.check->isChecked() ? 1.0 : 0.0;
    return 0.0;
}

void CParamPage::Collect(CSysFieldValues& values) const
{
    if (m_week) {
        for (size_t i = 0; i < m_weekCells.size(); ++i) {
            const CEditReal* cell = m_weekCells[i];
            double hour = cell->GetRealValue();
            // An untouched cell gives back its exact filled hour, not the value parsed from its
            // text.
            if (i < m_weekFilled.size() && cell->text() == m_weekFilledText[i])
                hour = m_weekFilled[i];
            values.weekHours[i] = static_cast<uint8_t>(ScaleToField(hour, 1, 8));
        }
        return;
    }
    // Every control writes back, including those Fill skipped; an unfilled list with no choice
    // writes 0.
    for (const auto& [control, c] : m_controls)
        values.Set(c.field->page, control, ValueOf(c));
}

// Only edits and week cells are checked; lists and check boxes always count as valid.
bool CParamPage::IsValid() const
{
    for (const CEditReal* cell : m_weekCells) {
        if (!cell->IsValid())
            return false;
    }
    for (const auto& [control, c] : m_controls) {
        if (c.edit && !c.edit->IsValid())
            return false;
    }
    return true;
}

bool CParamPage::HasEditedInvalidField() const
{
    for (size_t i = 0; i < m_weekCells.size(); ++i) {
        // Before Fill no text is stored, so every cell counts as edited and an invalid initial
        // value is reported; unfilled field edits are treated the same way.
        const bool edited = i >= m_weekFilledText.size() || m_weekCells[i]->text() != m_weekFilledText[i];
        if (edited && !m_weekCells[i]->IsValid())
            return true;
    }
    for (const auto& [control, c] : m_controls) {
        if (c.edit && !c.edit->IsValid() && (!c.filled || c.edit->text() != c.filledText))
            return true;
    }
    return false;
}

CEditReal* CParamPage::Edit(int control) const
{
    const auto it = m_controls.find(control);
    return it == m_controls.end() ? nullptr : it->second.edit;
}

QComboBox* CParamPage::Combo(int control) const
{
    const auto it = m_controls.find(control);
    return it == m_controls.end() ? nullptr : it->second.combo;
}

QCheckBox* CParamPage::Check(int control) const
{
    const auto it = m_controls.find(control);
    return it == m_controls.end() ? nullptr : it->second.check;
}

QLabel* CParamPage::Label(int control) const
{
    const auto it = m_controls.find(control);
    return it == m_controls.end() ? nullptr : it->second.label;
}

// A negative index wraps to a large size_t and also gives nullptr.
CEditReal* CParamPage::WeekCell(int day, int column) const
{
    const auto i = static_cast<size_t>(day * kWeekColumns + column);
    return i < m_weekCells.size() ? m_weekCells[i] : nullptr;
}
