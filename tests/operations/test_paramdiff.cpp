// What a write or a history comparison lists: one line per changed field, named as its page
// names it; and the settings sets packed for the history and back.
#include "operations/paramdiff.h"
#include "operations/paramgroupfields.h"
#include "operations/paramhistory.h"

#include "device/systemblock.h"

#include <gtest/gtest.h>

namespace {

// Model type 2: sensors and two 140-byte system blocks with their weekly programs.
constexpr int kModel = 2;

// Every group of the model is zero-filled to its own size, so the set is complete and diffs
// compare like with like.
SParamGroupSet ZeroSet(int type_dev)
{
    SParamGroupSet set;
    set.type_dev = type_dev;
    for (EParamGroup g : GetParamGroupsOfModel(type_dev))
        set.groups[g] = QByteArray(static_cast<int>(GetParamGroupSize(type_dev, g)), '\0');
    return set;
}

const SSysField& SysField(int control, ESysPage page)
{
    const SSysField* f = FindSysField(kModel, page, control);
    // The control id is streamed so a failed lookup names the id that was missing.
    EXPECT_NE(f, nullptr) << control;
    return *f;
}

// A set with values on several pages, and a copy of it with each of them changed.
struct SPair
{
    // Both start as all-zero model-2 sets and then receive the same fields with different values.
    SParamGroupSet before = ZeroSet(kModel);
    SParamGroupSet after = ZeroSet(kModel);
    QString sensorLabel;
};

// The pair changes the loop set point from 50 to 55 and the first week byte from 6 to 7. It also
// changes the standby time from 10 to 20 and the first sensor field from 0 to 1. Byte 0 of SYS_B
// changes too but must not be listed.
SPair SeveralPagesChanged()
{
    SPair p;
    const SSysField& setNorm = SysField(1099, SYS_PAGE_LOOP);
    const SSysField& standby = SysField(1222, SYS_PAGE_PUMPS);
    const SSysField& sensor = GetGroupPageFields(kModel, PARAM_GROUP_SENS).front();
    p.sensorLabel = GetSysFieldLabel(sensor, 1);
    const int week = GetGroupWeekOffset(kModel, PARAM_GROUP_SYS_A);
    for (SParamGroupSet* s : {&p.before, &p.after}) {
        const bool changed = s == &p.after;
        WriteShownValue(setNorm, changed ? 55.0 : 50.0, s->groups[PARAM_GROUP_SYS_A]);
        // This byte is the first switch point of group A's weekly program, shown as ПН Норма 1 and
        // read as hours, so 6 becomes 06:00.
        s->groups[PARAM_GROUP_SYS_A][week] = static_cast<char>(changed ? 7 : 6);
        WriteShownValue(standby, changed ? 20.0 : 10.0, s->groups[PARAM_GROUP_SYS_B]);
        WriteShownValue(sensor, changed ? 1.0 : 0.0, s->groups[PARAM_GROUP_SENS]);
        // The time of writing differs in every group and never counts.
        s->groups[PARAM_GROUP_SYS_B][0] = static_cast<char>(changed ? 9 : 1);
    }
    return p;
}

TEST(ParamDiff, EveryChangedFieldIsListedWithItsPageLabelAndBothValues)
{
    SPair p = SeveralPagesChanged();
    const QStringList lines = DescribeParamChanges(p.before, p.after);
    // The sensor line is taken from the first diff entry, since its value format follows that
    // field. The expected order is sensors, then group A's pages, then group B's.
    const QString sensorLine = DiffParamSets(p.before, p.after).front().Text();
    EXPECT_EQ(lines, (QStringList{
                         sensorLine,
                         QStringLiteral("Контур A / Задающая температура в \"НОРМ\", °С: 50.00 → 55.00"),
                         QStringLiteral("Недельная программа A / ПН Норма 1: 06:00 → 07:00"),
                         QStringLiteral("Насосы B / Время ожидания переключения на резерв, сек: 10 → 20"),
                     }));
    EXPECT_TRUE(sensorLine.startsWith(QStringLiteral("Настройки датчиков / ") + p.sensorLabel + QStringLiteral(": ")))
        << sensorLine.toStdString();

    // Only the marked groups of a write set.
    p.after.marks[PARAM_GROUP_SYS_B] = true;
    // With the third argument true, only groups marked in the second set are listed, so SYS_B's
    // line alone remains.
    EXPECT_EQ(DescribeParamChanges(p.before, p.after, true),
              QStringList{QStringLiteral("Насосы B / Время ожидания переключения на резерв, сек: 10 → 20")});
}

TEST(ParamDiff, NothingIsListedForEqualSetsMissingGroupsOrAnotherModel)
{
    const SPair p = SeveralPagesChanged();
    // Identical sets give no entries.
    EXPECT_TRUE(DiffParamSets(p.before, p.before).empty());
    SParamGroupSet shortened = p.after;
    // Chopping one byte from every group makes all sizes disagree with the model's, so nothing is
    // compared.
    for (QByteArray& g : shortened.groups)
        g.chop(1);
    EXPECT_TRUE(DiffParamSets(p.before, shortened).empty());
    SParamGroupSet other = p.after;
    // A different model type makes the sets incomparable.
    other.type_dev = 3;
    EXPECT_TRUE(DiffParamSets(p.before, other).empty());
}

TEST(ParamHistoryBlob, SetsComeBackWholeAndBrokenBlobsAreRefused)
{
    const SPair p = SeveralPagesChanged();
    // Packing and unpacking must give back every group byte for byte.
    const QByteArray blob = PackParamGroups(p.after);
    SParamGroupSet back;
    ASSERT_TRUE(UnpackParamGroups(kModel, blob, back));
    EXPECT_EQ(back.groups, p.after.groups);
    EXPECT_EQ(back.type_dev, kModel);

    struct SBroken
    {
        const char* what;
        int model;
        QByteArray blob;
    };
    // Each broken blob fails on size alone: one byte short, one extra, sizes of model 3, or
    // nothing at all.
    const SBroken broken[] = {
        {"cut short", kModel, blob.left(blob.size() - 1)},
        {"a byte too many", kModel, blob + 'x'},
        {"sizes of another model", 3, blob},
        {"empty", kModel, QByteArray()},
    };
    for (const SBroken& b : broken) {
        SParamGroupSet out;
        // The sentinel 99 shows that a refused unpack leaves the output set unchanged.
        out.type_dev = 99;
        EXPECT_FALSE(UnpackParamGroups(b.model, b.blob, out)) << b.what;
        EXPECT_EQ(out.type_dev, 99) << b.what << ": left untouched";
    }
}

}  // namespace
