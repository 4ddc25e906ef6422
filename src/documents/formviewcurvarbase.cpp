/*
 * Builds and fills the current-data page from a layout table chosen by device type. The
 * constructor builds every widget once: a header with the read and device times, system boxes, a
 * column of common values and LED groups. Each value label and LED is registered in m_values or
 * m_leds under its control id. Refresh runs on the current-value hint and reads each field
 * straight from the document's record bytes, using the offset and conversion given in the layout.
 * The layout and the type code must agree between Build and Refresh, because Refresh looks up
 * labels by the ids Build registered.
 */
#include "documents/formviewcurvarbase.h"

#include "device/clockdeviationtext.h"
#include "device/modeltable.h"
#include "device/valuetext.h"
#include "device/valuetextwords.h"
#include "documents/curvartexts.h"
#include "documents/dksrzkdocbase.h"
#include "documents/formviewcurvarlayout.h"
#include "widgets/ledbutton.h"
#include "widgets/russiandates.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <limits>

namespace {

// Minimum widths, in pixels, of an ordinary value field and of a wide unlabelled one, such as the
// system kind or state word.
constexpr int kValueWidth = 96;
constexpr int kWideValueWidth = 220;

// A little-endian field of the record; bytes beyond its end read as 0.
uint32_t ReadField(const QByteArray& record, int offset, int bytes)
{
    // A field that does not fit wholly in the record reads as 0 instead of reading past its end.
    if (offset < 0 || offset + bytes > record.size())
        return 0;
    uint32_t value = 0;
    // Bytes are taken from the highest address down, so the bytes 0x34 0x12 at the offset give
    // 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(record[offset + i]);
    return value;
}

QString FormatRaw(int kind, int64_t raw)
{
    // Only a 4-byte run time can exceed int32 range; such a value skips RawToValue and is shown as
    // the raw number.
    const float value = raw <= std::numeric_limits<int32_t>::max() ? RawToValue(kind, int32_t(raw)) : float(raw);
    return FormatValue(kind, value, true);
}

QString ControlName(const char* prefix, int control)
{
    // For example, ("value", 1017) gives "value1017"; these object names identify the fields and
    // LEDs.
    return QString::fromLatin1(prefix) + QString::number(control);
}

} // namespace

CDKSRZKFormViewCurVarBase::CDKSRZKFormViewCurVarBase(int type_dev, CDKSRZKDocBase* doc, QWidget* parent)
    : QScrollArea(parent), m_type(type_dev), m_doc(doc), m_layout(GetCurVarLayout(type_dev))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    if (m_layout)
        Build(*m_layout);
    if (m_doc)
        connect(m_doc, &CDKSRZKDocBase::Updated, this, &CDKSRZKFormViewCurVarBase::OnUpdate);
}

// ---- building

void CDKSRZKFormViewCurVarBase::Build(const SCurVarLayout& layout)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("curVarContent"));
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(12, 10, 12, 10);
    page->setSpacing(10);
    // The header comes first, so the three header ids are in m_values before any Refresh uses
    // them.
    page->addWidget(BuildHeader());

    // Two-system pages: the system boxes with the discrete inputs beside them, then the alarm
    // and flag boxes with the common values. One-system pages: the system box with the common
    // values, then the four LED boxes stacked in two columns.
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    std::vector<QVBoxLayout*> ledColumns;
    // Both rows are added to the page now and filled later, so their order on the page is fixed
    // here.
    for (QHBoxLayout* row : {top, bottom}) {
        row->setSpacing(12);
        page->addLayout(row);
    }
    top->addWidget(BuildSystemBox(layout, int(ECurPlace::SystemA), QStringLiteral("Система A")), 0, Qt::AlignTop);
    if (layout.twoSystems) {
        top->addWidget(BuildSystemBox(layout, int(ECurPlace::SystemB), QStringLiteral("Система B")), 0, Qt::AlignTop);
        // Untitled groups, the discrete inputs, sit beside the two system boxes; titled groups go
        // to the lower row.
        for (const SCurLedGroup& group : layout.ledGroups)
            if (!group.title)
                top->addWidget(BuildLedGroup(group), 0, Qt::AlignTop);
        for (const SCurLedGroup& group : layout.ledGroups)
            if (group.title)
                bottom->addWidget(BuildLedGroup(group), 0, Qt::AlignTop);
        bottom->addWidget(BuildCommonColumn(layout), 0, Qt::AlignTop);
    } else {
        top->addWidget(BuildCommonColumn(layout), 0, Qt::AlignTop);
        for (int i = 0; i < 2; ++i) {
            ledColumns.push_back(new QVBoxLayout);
            ledColumns.back()->setSpacing(8);
            bottom->addLayout(ledColumns.back());
        }
        // Groups alternate between the columns: the first and third on the left, the second and
        // fourth on the right.
        for (size_t i = 0; i < layout.ledGroups.size(); ++i)
            ledColumns[i % 2]->addWidget(BuildLedGroup(layout.ledGroups[i]), 0, Qt::AlignTop);
        for (QVBoxLayout* column : ledColumns)
            column->addStretch(1);
    }
    // The trailing stretches keep the boxes packed at the left and top when the window is larger
    // than the content.
    top->addStretch(1);
    bottom->addStretch(1);
    page->addStretch(1);
    setWidget(content);
}

QLabel* CDKSRZKFormViewCurVarBase::AddValue(int control, bool wide)
{
    auto* value = new QLabel;
    value->setObjectName(ControlName("value", control));
    value->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    value->setMinimumWidth(wide ? kWideValueWidth : kValueWidth);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setContextMenuPolicy(Qt::NoContextMenu);
    // A second field with the same id would stay on the page, but only the last one would be
    // reachable and filled.
    m_values[control] = value;
    return value;
}

QWidget* CDKSRZKFormViewCurVarBase::BuildHeader()
{
    auto* header = new QWidget;
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Дата и время считывания")), 0, 0);
    grid->addWidget(AddValue(IDC_READ_TIME, false), 0, 1);
    // Values taken from the database on opening say so until the device is read.
    m_storedMark = new QLabel(QStringLiteral("из базы данных"));
    m_storedMark->setObjectName(QStringLiteral("curValStored"));
    QFont bold = m_storedMark->font();
    bold.setBold(true);
    m_storedMark->setFont(bold);
    // The mark stays hidden until Refresh finds that the values come from the database.
    m_storedMark->setVisible(false);
    grid->addWidget(m_storedMark, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Дата и время прибора")), 1, 0);
    grid->addWidget(AddValue(IDC_DEV_TIME, false), 1, 1);
    // The clock deviation sits in the third column of the second row, below the database mark.
    grid->addWidget(AddValue(IDC_DEVIATION, false), 1, 2);
    grid->setColumnStretch(3, 1);
    return header;
}

void CDKSRZKFormViewCurVarBase::AddLabelledValue(QGridLayout* grid, int row, const SCurValueRow& value)
{
    grid->addWidget(new QLabel(QString::fromUtf8(value.label)), row, 0);
    grid->addWidget(AddValue(value.control, false), row, 1);
}

QGroupBox* CDKSRZKFormViewCurVarBase::BuildSystemBox(const SCurVarLayout& layout, int place, const QString& title)
{
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    int row = 0;
    for (const SCurValueRow& value : layout.values) {
        // A row appears only in the box of its place and only when its model mask lets in this
        // page's type.
        if (int(value.place) != place || !IsShownFor(value, m_type))
            continue;
        // Unlabelled rows, the system kind and state word, take a wide field across both grid
        // columns.
        if (value.label)
            AddLabelledValue(grid, row, value);
        else
            grid->addWidget(AddValue(value.control, true), row, 0, 1, 2);
        ++row;
    }
    return box;
}

QWidget* CDKSRZKFormViewCurVarBase::BuildCommonColumn(const SCurVarLayout& layout)
{
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    // The two-system column starts 28 px down, while the one-system column starts 8 px down.
    box->setContentsMargins(0, layout.twoSystems ? 28 : 8, 0, 0);
    box->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const SCurValueRow& value : layout.values) {
        if (value.place == ECurPlace::Common && IsShownFor(value, m_type))
            AddLabelledValue(grid, row++, value);
    }
    box->addLayout(grid);
    box->addStretch(1);
    return column;
}

QWidget* CDKSRZKFormViewCurVarBase::BuildLedGroup(const SCurLedGroup& group)
{
    // An untitled group is a plain widget with an 18 px top margin instead of a framed box.
    QWidget* holder = group.title ? new QGroupBox(QString::fromUtf8(group.title)) : new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(1);
    if (!group.title)
        column->setContentsMargins(0, 18, 0, 0);
    for (const SCurLed& item : group.leds) {
        auto* led = new CLedButton(QString::fromUtf8(item.caption));
        led->setObjectName(ControlName("led", item.control));
        // State 0 shows grey, and state 1 shows the group's colour.
        led->SetStateColours({CLedButton::LED_GREY, group.onColour});
        led->SetCaptionLeft(group.captionLeft);
        // LEDs with the caption on the left are aligned right, so their lamps line up at the edge.
        column->addWidget(led, 0, group.captionLeft ? Qt::AlignRight : Qt::AlignLeft);
        m_leds[item.control] = led;
    }
    return holder;
}

// ---- refresh

void CDKSRZKFormViewCurVarBase::OnUpdate(int hint)
{
    if (hint == CDKSRZKDocBase::HINT_CUR_VAL)
        Refresh();
}

void CDKSRZKFormViewCurVarBase::Refresh()
{
    // When no values can be shown, the fields keep their last text instead of being cleared.
    if (!m_layout || !m_doc || m_doc->GetIdDev() == 0 || !m_doc->IsCurValPresent())
        return;
    const QLocale& locale = RussianLocale();
    m_values[IDC_READ_TIME]->setText(FormatCurValTime(m_doc->GetCurReadTime(), locale));
    m_values[IDC_DEV_TIME]->setText(FormatCurValTime(m_doc->GetCurDevTime(), locale));
    // The deviation is the device time minus the read time, so it is positive when the device
    // clock is ahead.
    m_values[IDC_DEVIATION]->setText(ClockDeviationText(m_doc->GetCurDevTime() - m_doc->GetCurReadTime()));
    m_storedMark->setVisible(m_doc->IsCurValStored());

    const QByteArray& record = m_doc->GetCurVal();
    for (const SCurValueRow& row : m_layout->values)
        if (IsShownFor(row, m_type))
            m_values[row.control]->setText(FormatRow(row, record));
    for (const SCurLedGroup& group : m_layout->ledGroups) {
        // Each group reads a 2-byte word, and each LED takes one bit of it; for example, 0x0005
        // lights bits 0 and 2.
        const uint32_t bits = ReadField(record, group.offset, 2);
        for (const SCurLed& item : group.leds)
            m_leds[item.control]->SetLedState(int((bits >> item.bit) & 1u));
    }
}

QString CDKSRZKFormViewCurVarBase::FormatRow(const SCurValueRow& row, const QByteArray& record) const
{
    // Both reads are taken up front. For a 1-byte field at the last byte of the record, the word
    // reads as 0 while the byte is correct.
    const uint32_t byte = ReadField(record, row.offset, 1);
    const uint32_t word = ReadField(record, row.offset, 2);
    switch (row.conv) {
    // For example, byte 0x21 gives kind 2 from its high half, for system A, and kind 1 from its
    // low half, for system B.
    case ECurConv::SystemKindHigh: return GetSystemKindName(int(byte >> 4));
    case ECurConv::SystemKindLow: return GetSystemKindName(int(byte & 0x0F));
    case ECurConv::SystemKind: return GetSystemKindName(int(byte));
    case ECurConv::StateWord: return FormatStateWord(GetStateVocabulary(m_type), uint16_t(word));
    // Temperatures are signed, so 0xFFF6 is read as -10 before formatting.
    case ECurConv::Temperature: return FormatTemperature(int16_t(word), true);
    case ECurConv::Pressure: return FormatPressure(uint16_t(word));
    case ECurConv::Voltage: return FormatRaw(VK_VOLTAGE, word);
    case ECurConv::RunTime: return FormatRaw(VK_HOURS, ReadField(record, row.offset, 4));
    case ECurConv::AnalogOutput:
        // A negative position such as 0xFFFF (-1) shows "отключен" instead of a percentage.
        return int16_t(word) < 0 ? QStringLiteral("отключен") : FormatRaw(VK_PERCENT_TENTHS, int16_t(word));
    case ECurConv::TnvSource: return QString::fromUtf8(GetTnvSourceText(uint8_t(byte)));
    }
    // This is reached only for a conversion value not listed in the switch, and gives an empty
    // field.
    return QString();
}

// ---- access

QLabel* CDKSRZKFormViewCurVarBase::ValueLabel(int control) const
{
    const auto it = m_values.find(control);
    // find is used instead of operator[], so asking for an id the page lacks adds no entry.
    return it == m_values.end() ? nullptr : it->second;
}

CLedButton* CDKSRZKFormViewCurVarBase::Led(int control) const
{
    const auto it = m_leds.find(control);
    return it == m_leds.end() ? nullptr : it->second;
}

QString CDKSRZKFormViewCurVarBase::ValueText(int control) const
{
    const QLabel* label = ValueLabel(control);
    return label ? label->text() : QString();
}

QList<int> CDKSRZKFormViewCurVarBase::ValueControls() const
{
    // The map keeps ids sorted, so the list comes back in ascending control order.
    QList<int> ids;
    for (const auto& entry : m_values)
        ids.append(entry.first);
    return ids;
}

QList<int> CDKSRZKFormViewCurVarBase::LedControls() const
{
    QList<int> ids;
    for (const auto& entry : m_leds)
        ids.append(entry.first);
    return ids;
}
