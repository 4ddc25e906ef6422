/*
 * Compares two settings sets of one model group by group and lists every page field whose decoded
 * code differs, then every switching hour of a weekly program that differs. Fields are taken from
 * the same tables the pages use, and both values are formatted as the page shows them, with the
 * system letter added to the page title of the two system groups. Sets of different models yield
 * nothing.
 */
#include "operations/paramdiff.h"

#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"
#include "device/wireconv.h"
#include "operations/paramgroupfields.h"

#include <span>

namespace {

bool IsSystemGroup(EParamGroup group)
{
    return group == PARAM_GROUP_SYS_A || group == PARAM_GROUP_SYS_B;
}

// A switching hour as the weekly grid shows it; 24 and above is "no switching".
QString HourText(uint8_t hour)
{
    // Hour 7 gives "07:00"; any hour from SYS_WEEK_NO_SWITCH up gives "==".
    return hour >= SYS_WEEK_NO_SWITCH ? QStringLiteral("==") : QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0'));
}

bool Comparable(int type_dev, EParamGroup group, const QByteArray& a, const QByteArray& b)
{
    const unsigned size = GetParamGroupSize(type_dev, group);
    // A size of 0 means the model lacks the group; both blocks must have exactly the model's size.
    return size != 0 && static_cast<unsigned>(a.size()) == size && static_cast<unsigned>(b.size()) == size;
}

}  // namespace

QString SParamChange::Text() const
{
    return QStringLiteral("%1 / %2: %3 → %4").arg(page, label, before, after);
}

QString ParamChangePage(EParamGroup group, const QString& pageTitle)
{
    if (group == PARAM_GROUP_SYS_A)
        return pageTitle + QStringLiteral(" A");
    if (group == PARAM_GROUP_SYS_B)
        return pageTitle + QStringLiteral(" B");
    return pageTitle;
}

std::vector<SParamChange> DiffParamSets(const SParamGroupSet& before, const SParamGroupSet& after, bool onlyMarked)
{
    std::vector<SParamChange> out;
    const int type = after.type_dev;
    // Different models share no layout, so no change is reported at all.
    if (before.type_dev != type)
        return out;
    for (const EParamGroup g : GetParamGroupsOfModel(type)) {
        const QByteArray& was = before.groups[g];
        const QByteArray& now = after.groups[g];
        if ((onlyMarked && !after.marks[g]) || !Comparable(type, g, was, now))
            continue;
        const std::span<const uint8_t> a(ByteData(was), static_cast<size_t>(was.size()));
        const std::span<const uint8_t> b(ByteData(now), static_cast<size_t>(now.size()));
        // The kind is read from the before block only; groups other than the system groups use
        // kind 1.
        const int kind = IsSystemGroup(g) ? static_cast<uint8_t>(was[static_cast<int>(SYSTEM_OFF_KIND)]) : 1;
        for (const SSysField& f : GetGroupPageFields(type, g)) {
            const int32_t from = ReadFieldCode(f, a);
            const int32_t to = ReadFieldCode(f, b);
            // Codes are compared after decoding, and only fields in the page table are visited.
            if (from != to)
                out.push_back({g, ParamChangePage(g, GetPageTitle(f.page)), GetSysFieldLabel(f, kind),
                               FormatPageFieldCode(type, f, from, kind), FormatPageFieldCode(type, f, to, kind)});
        }
        const int week = GetGroupWeekOffset(type, g);
        // The week >= 0 test in the condition skips every group without a weekly program.
        for (size_t i = 0; week >= 0 && i < WEEK_POINT_COUNT; ++i) {
            const auto at = static_cast<size_t>(week) + 2 * i;
            if (a[at] != b[at])
                out.push_back({g, ParamChangePage(g, QStringLiteral("Недельная программа")), GetWeekSwitchLabel(i),
                               HourText(a[at]), HourText(b[at])});
        }
    }
    return out;
}

QStringList DescribeParamChanges(const SParamGroupSet& before, const SParamGroupSet& after, bool onlyMarked)
{
    QStringList lines;
    for (const SParamChange& c : DiffParamSets(before, after, onlyMarked))
        lines << c.Text();
    return lines;
}
