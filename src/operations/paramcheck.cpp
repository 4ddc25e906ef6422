/*
 * Checks a settings group's raw block against what its parameter pages accept and returns one
 * fault record per field that would be refused. Each page field's code is read from the block and
 * judged by FieldFault according to the field kind: numbers are scaled and checked against the
 * model's range, list codes need an existing item, check marks must be 0 or 1. Groups with a
 * weekly program then have each switching hour checked against the week hour range. The system
 * kind, read once, chooses the ranges and labels.
 */
#include "operations/paramcheck.h"

#include "device/modeltable.h"
#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"
#include "device/wireconv.h"
#include "operations/paramgroupfields.h"

#include <QStringList>

namespace {

constexpr int kSystemKindOffset = SYSTEM_OFF_KIND;

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString RangeText(const SParamRange& range)
{
    // For min 15, max 90, 0 decimals and a below special of 0 with a text, this gives "15..90 or 0
    // (<that text>)"; specials without a text are left out.
    QString text = Number(range.min, range.decimals) + QStringLiteral("..") + Number(range.max, range.decimals);
    QStringList specials;
    for (const SParamSpecial& s : {range.below, range.above}) {
        if (s.text)
            specials << QStringLiteral("%1 (%2)").arg(Number(s.value, range.decimals), QString::fromUtf16(s.text));
    }
    if (!specials.isEmpty())
        text += QStringLiteral(" or ") + specials.join(QStringLiteral(" or "));
    return text;
}

QString ChoicesText(const SSysField& f)
{
    // SF_LIST_PLUS1 codes start at 1, so three choices are listed as 1, 2 and 3.
    const int first = f.kind == SF_LIST_PLUS1 ? 1 : 0;
    QStringList items;
    for (size_t i = 0; i < f.choices.size(); ++i)
        items << QStringLiteral("%1 \"%2\"").arg(first + static_cast<int>(i)).arg(QString::fromUtf16(f.choices[i]));
    return items.join(QStringLiteral(", "));
}

int DecimalsOf(unsigned scale)
{
    // Counts the factors of ten: a scale of 100 gives 2 decimals, 1 gives 0, 250 gives 2 (250,
    // then 25, then 2 stops).
    int decimals = 0;
    for (unsigned s = scale; s >= 10; s /= 10)
        ++decimals;
    return decimals;
}

// The allowed values of a field when `code` is not one of them; empty when it is.
QString FieldFault(int type_dev, const SSysField& f, int32_t code, int systemKind, QString& shown)
{
    // The raw code is what is shown unless the kind below rescales it.
    shown = QString::number(code);
    switch (f.kind) {
    case SF_NUMBER: {
        const SParamRange* range =
            GetParamRange(type_dev, static_cast<EParamPage>(f.page), f.control, systemKind);
        // A code of 5000 with scale 100 is the value 50, shown as "50.00".
        const double value = static_cast<double>(code) / f.scale;
        shown = Number(value, DecimalsOf(f.scale));
        // A field with no range for this model and kind is never reported.
        if (!range || IsParamValueValid(*range, value))
            return {};
        return RangeText(*range);
    }
    case SF_LIST:
    case SF_LIST_PLUS1: {
        // A list that shows an outside code as its first or last item writes that item.
        if (f.clampToChoices || f.choices.empty())
            return {};
        // For SF_LIST_PLUS1, code 1 is item 0 and code 0 becomes item -1, which is reported.
        const int32_t item = f.kind == SF_LIST_PLUS1 ? code - 1 : code;
        if (item >= 0 && static_cast<size_t>(item) < f.choices.size())
            return {};
        return ChoicesText(f);
    }
    case SF_CHECK:
        return code == 0 || code == 1 ? QString() : QStringLiteral("0 or 1");
    case SF_BIT_LIST:
        return {};
    }
    return {};
}

}  // namespace

std::vector<SParamFieldFault> CheckParamGroupFields(int type_dev, EParamGroup group, const QByteArray& block,
                                                    const QByteArray& lastRead)
{
    std::vector<SParamFieldFault> faults;
    const unsigned size = GetParamGroupSize(type_dev, group);
    // An unknown group (size 0) or a block of another length gives no faults rather than a fault
    // for every field.
    if (size == 0 || static_cast<unsigned>(block.size()) != size)
        return faults;
    const bool system = group == PARAM_GROUP_SYS_A || group == PARAM_GROUP_SYS_B;
    // lastRead is used only when it has exactly the group's size; otherwise the kind comes from
    // the block being checked.
    const QByteArray& kindFrom = static_cast<unsigned>(lastRead.size()) == size ? lastRead : block;
    // Groups other than the two system groups use kind 0.
    const int systemKind = system ? static_cast<uint8_t>(kindFrom[kSystemKindOffset]) : 0;
    const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
    for (const SSysField& f : GetGroupPageFields(type_dev, group)) {
        SParamFieldFault fault;
        const int32_t code = ReadFieldCode(f, bytes);
        fault.allowed = FieldFault(type_dev, f, code, systemKind, fault.shown);
        if (fault.allowed.isEmpty())
            continue;
        fault.group = group;
        fault.offset = f.offset;
        fault.page = GetPageTitle(f.page);
        fault.label = GetSysFieldLabel(f, systemKind);
        fault.code = code;
        // A 16-bit field's raw value is its two bytes as HostU16 reads them; every other field
        // gives its single byte.
        fault.raw = f.bits == 16 ? HostU16(&bytes[f.offset]) : bytes[f.offset];
        faults.push_back(fault);
    }
    const int week = GetGroupWeekOffset(type_dev, group);
    // Only groups with a weekly program go on; the rest end here with the field faults alone.
    if (week < 0)
        return faults;
    const SParamRange& hours = GetWeekHourRange();
    for (size_t i = 0; i < WEEK_POINT_COUNT; ++i) {
        // Hours stand at even offsets from the program's start, one (hour, minute) pair per
        // switching point.
        const int at = week + static_cast<int>(2 * i);
        const auto hour = static_cast<uint8_t>(block[at]);
        // Model type 2 reads any hour from 25 on as "no switching" and writes it so.
        if (IsParamValueValid(hours, hour) || (type_dev == DEV_RZK05M_03 && hour > SYS_WEEK_NO_SWITCH))
            continue;
        SParamFieldFault fault;
        fault.group = group;
        fault.offset = at;
        fault.page = QStringLiteral("Недельная программа");
        fault.label = GetWeekSwitchLabel(i);
        fault.code = hour;
        fault.raw = hour;
        fault.shown = QString::number(hour);
        fault.allowed = RangeText(hours);
        faults.push_back(fault);
    }
    return faults;
}
