/*
 * Turns a device's read settings into text lines, using the JSON that ParamSetToJson made of them,
 * and turns the fields a write refuses into one line each. DescribeParamSet walks the model's
 * groups in order. Each group gets a heading, the time it was last written and its page fields
 * collected under each page title. Then comes the weekly grid, or the hex of the group when there
 * is neither. The helpers in the unnamed namespaces only read the block and the document and keep
 * no state between calls.
 */
#include "paramprint.h"

#include "device/modeltable.h"
#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"
#include "device/wireconv.h"
#include "operations/paramgroupfields.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString GroupTitle(EParamGroup group)
{
    // An unknown group gets an empty title, so its heading ends after the key.
    switch (group) {
    case PARAM_GROUP_SENS:
        return QStringLiteral("Настройки датчиков");
    case PARAM_GROUP_CONT:
        return QStringLiteral("Контур и графики");
    case PARAM_GROUP_PUMP:
        return QStringLiteral("Насосы");
    case PARAM_GROUP_WEEK:
        return QStringLiteral("Недельная программа");
    case PARAM_GROUP_SYS_A:
        return QStringLiteral("Настройки системы A");
    case PARAM_GROUP_SYS_B:
        return QStringLiteral("Настройки системы B");
    default:
        return {};
    }
}

// Where a group keeps its packed time of writing: in front in the two-system family, in the
// last eight bytes (before the check word) in the single-loop family.
_DATE_TIME_RZK TimeWritten(int type_dev, const QByteArray& block)
{
    const uint8_t* p = ByteData(block);
    // The block must hold at least the eight trailing bytes in the single-loop family; for a
    // 64-byte block the time word is read from bytes 56 to 59.
    return _DATE_TIME_RZK::FromRaw(HostU32(IsSingleLoopModel(type_dev) ? p + block.size() - 8 : p));
}

// Offset of the 28 switching times in a group, or -1 where no page shows a weekly program:
// the weekly group of the single-loop models and the system groups of model type 2.
int WeekOffset(int type_dev, EParamGroup group)
{
    const bool system = group == PARAM_GROUP_SYS_A || group == PARAM_GROUP_SYS_B;
    // System groups show a week only where IsSysWeekShown allows; every other group takes whatever
    // GetGroupWeekOffset returns.
    return system && !IsSysWeekShown(type_dev) ? -1 : GetGroupWeekOffset(type_dev, group);
}

void AppendWeekGrid(const QByteArray& block, int offset, QStringList& lines)
{
    // One grid row per day, Monday first, matching the seven rows the loop below prints.
    static const char16_t* const kDays[] = {u"ПН", u"ВТ", u"СР", u"ЧТ", u"ПТ", u"СБ", u"ВС"};
    lines << QStringLiteral("  Недельная программа:  Норма 1  Ниже 1  Норма 2  Ниже 2");
    for (unsigned day = 0; day < 7; ++day) {
        QString row = QStringLiteral("    %1").arg(QString::fromUtf16(kDays[day]));
        for (unsigned period = 0; period < 2; ++period)
            for (unsigned level = 0; level < 2; ++level) {
                // Each switching point takes two bytes and only the first is read as the hour;
                // with offset 100 and point index 5 the hour comes from byte 110.
                const auto at = offset + static_cast<int>(WeekPointIndex(day, period, level)) * 2;
                const auto hour = static_cast<uint8_t>(block[at]);
                // Hours at or above SYS_WEEK_NO_SWITCH print as "=="; others print zero-padded,
                // such as "07:00", right-aligned in six characters so the columns line up under
                // the header.
                row += QStringLiteral("  %1").arg(hour >= SYS_WEEK_NO_SWITCH ? QStringLiteral("==")
                                                                             : QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0')),
                                                  6);
            }
        lines << row;
    }
}

}  // namespace

QStringList DescribeParamSet(const SParamGroupSet& set, const QJsonObject& doc)
{
    QStringList lines;
    const QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
    // Groups are taken in the model's order, not in the order the document lists them.
    for (EParamGroup g : GetParamGroupsOfModel(set.type_dev)) {
        const QByteArray& block = set.groups[g];
        const QJsonObject group = groups.value(GetParamGroupKey(g)).toObject();
        // A group the document lacks or leaves empty is left out whole, heading included.
        if (group.isEmpty())
            continue;
        QString heading = QStringLiteral("[%1] %2").arg(GetParamGroupKey(g), GroupTitle(g));
        if (g == PARAM_GROUP_SYS_A || g == PARAM_GROUP_SYS_B)
            heading += QStringLiteral(": ") + GetSystemKindName(static_cast<uint8_t>(block[5]));
        lines << heading;
        lines << QStringLiteral("  Дата и время записи в прибор: %1").arg(TimeWritten(set.type_dev, block).Text());

        // Fields of one page lie scattered over a system block; each page is shown whole.
        std::vector<std::pair<QString, QStringList>> pages;
        for (const auto& v : group.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject f = v.toObject();
            // Fields with no page title are the raw ones no page shows; they take no line here.
            if (!f.contains(QStringLiteral("page")))
                continue;
            const QString title = f.value(QStringLiteral("page")).toString();
            auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.first == title; });
            if (it == pages.end())
                it = pages.insert(pages.end(), {title, {}});
            // A field split into "parts" gives one line per part; any other field gives a single
            // line of its own.
            const QJsonArray parts = f.contains(QStringLiteral("parts")) ? f.value(QStringLiteral("parts")).toArray()
                                                                          : QJsonArray{f};
            for (const auto& part : parts)
                it->second << QStringLiteral("    %1: %2").arg(part.toObject().value(QStringLiteral("label")).toString(),
                                                             part.toObject().value(QStringLiteral("text")).toString());
        }
        // Pages come out in the order their first field appeared.
        for (const auto& [title, fields] : pages)
            lines << QStringLiteral("  %1:").arg(title) << fields;
        const int week = WeekOffset(set.type_dev, g);
        // A group with a weekly program shows the grid even when it also has pages; the hex
        // appears only when there is neither.
        if (week >= 0)
            AppendWeekGrid(block, week, lines);
        else if (pages.empty())
            lines << QStringLiteral("  %1").arg(group.value(QStringLiteral("hex")).toString());
    }
    return lines;
}

namespace {

QString FieldPlace(EParamGroup group, const QString& page, const QString& label)
{
    // The page is left out of the place when the field has none.
    return page.isEmpty() ? QStringLiteral("%1, \"%2\"").arg(GetParamGroupKey(group), label)
                          : QStringLiteral("%1, %2, \"%3\"").arg(GetParamGroupKey(group), page, label);
}

}  // namespace

QStringList DescribeParamFaults(const std::vector<SParamFieldFault>& faults)
{
    QStringList lines;
    for (const SParamFieldFault& f : faults) {
        QString value = f.shown;
        // The raw value is added only when the shown text differs from it; shown "2.5" with raw 25
        // gives "2.5 (25 in the field)", while shown "200" with raw 200 stays "200".
        if (f.shown != QString::number(f.raw))
            value += QStringLiteral(" (%1 in the field)").arg(f.raw);
        lines << QStringLiteral("%1: %2; allowed: %3").arg(FieldPlace(f.group, f.page, f.label), value, f.allowed);
    }
    return lines;
}
