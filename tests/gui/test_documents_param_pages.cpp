/*
 * Checks the parameter form views of each device model. It tests that a block read from a device,
 * once shown on the pages and built back, keeps every byte the group comparison looks at. It also
 * tests that change flags and the ParamChanged and ChangesChanged signals follow edits only after
 * a read, and that stepping past a range shows the special texts. Finally it checks which tabs,
 * labels and ranges each model and system kind gets. The helpers build random blocks limited to
 * values the pages can display, and DrainEvents runs pending events so flags are recomputed before
 * a test reads them.
 */
#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/sensorgroupfields.h"
#include "device/wireconv.h"
#include "documents/formviewparam.h"
#include "documents/parampage.h"
#include "operations/paramgroupfields.h"
#include "documents_param_sets.h"
#include "widgets/editreal.h"
#include "widgets/russiandates.h"
#include "widgets/spinarrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// A block of noise holding what a device can hold where the page cannot show anything else:
// check boxes 0 or 1, the type 2 emergency sensor 1..6, the type 2 weekly hours up to 24.
QByteArray DeviceNoise(int type, EParamGroup g, std::mt19937& rng)
{
    // The block has the group's size for this model and starts as random bytes, then the fields
    // whose range the page limits are overwritten.
    QByteArray b(static_cast<int>(GetParamGroupSize(type, g)), '\0');
    for (auto& byte : b)
        byte = static_cast<char>(rng());
    for (const SSysField& f : TableOf(type, g)) {
        // A check box can only show 0 or 1, so any other byte would come back changed.
        if (f.kind == SF_CHECK)
            b[f.offset] = static_cast<char>(rng() & 1);
        // A clamped choice field gets 1 up to the number of choices, for example 1, 2 or 3 for
        // three choices, and the byte after it is cleared.
        if (f.clampToChoices) {
            b[f.offset] = static_cast<char>(1 + rng() % f.choices.size());
            b[f.offset + 1] = 0;
        }
    }
    // Only this model's two system groups get weekly hours from 0 to 24, written at every even
    // offset of the week area.
    if (type == DEV_RZK05M_03 && (g == PARAM_GROUP_SYS_A || g == PARAM_GROUP_SYS_B)) {
        for (int i = 0; i < SYS_WEEK_SWITCH_COUNT; ++i)
            b[GetSysLayout(type)->weekOffset + 2 * i] = static_cast<char>(rng() % 25);
    }
    return b;
}

SParamGroupSet NoiseSet(int type, std::mt19937& rng)
{
    SParamGroupSet set;
    set.type_dev = type;
    // Each group the model has gets its own noise block; groups the model lacks stay absent from
    // the set.
    for (EParamGroup g : GetParamGroupsOfModel(type))
        set.groups[g] = DeviceNoise(type, g, rng);
    return set;
}

void DrainEvents()
{
    // The second pass handles events posted while the first one ran, such as queued change
    // notifications that then recompute the flags.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Model type 2 shows a weekly hour above 24 as 24 ("=="), so such an hour does not come back.
bool IsType2WeekHourBeyondNoSwitch(int type, EParamGroup g, int at, const QByteArray& block)
{
    if (type != DEV_RZK05M_03 || (g != PARAM_GROUP_SYS_A && g != PARAM_GROUP_SYS_B))
        return false;
    const int week = GetSysLayout(type)->weekOffset;
    // The byte must lie in the week area at an even distance from its start and hold more than
    // SYS_WEEK_NO_SWITCH when read as unsigned.
    return at >= week && at < week + 2 * SYS_WEEK_SWITCH_COUNT && (at - week) % 2 == 0
           && static_cast<uint8_t>(block[at]) > SYS_WEEK_NO_SWITCH;
}

// One fixed read time is passed to every Refresh so the read-time label never depends on the
// clock.
const QDateTime kReadTime(QDate(2025, 1, 2), QTime(3, 4, 5));

}  // namespace

// For every model and group: a block shown on the pages and built back from them is the same
// block under the group comparison, and a change of any compared byte reaches the pages and
// comes back (a field at a wrong place would lose it).
TEST(ParamPages, FillAndBuildKeepEveryComparedByte)
{
    // The fixed seed makes the noise blocks, and so any failure, the same on every run.
    std::mt19937 rng(5);
    for (int type = 1; type <= DEV_TYPE_COUNT; ++type) {
        std::unique_ptr<CDKSRZKFormViewParam> view(CreateFormViewParam(type));
        ASSERT_NE(view, nullptr);
        // Every round checks the round trip, but only round 0 also flips each byte, which keeps
        // the run short.
        for (int round = 0; round < 3; ++round) {
            const SParamGroupSet read = NoiseSet(type, rng);
            view->Refresh(read, kReadTime);
            for (EParamGroup g : GetParamGroupsOfModel(type)) {
                const QByteArray& block = read.groups[g];
                EXPECT_FALSE(ParamGroupDiffers(type, g, view->BuildGroup(g), block))
                    << "model " << type << " group " << g << " " << block.toHex().toStdString();
                if (round > 0)
                    continue;
                for (int at = 0; at < block.size(); ++at) {
                    SParamGroupSet changed = read;
                    // Flipping the lowest bit gives the smallest change of each byte. Bytes the
                    // comparison ignores are skipped, and so are weekly hours that the flip pushes
                    // beyond the no-switch value, because the page cannot return them.
                    changed.groups[g][at] = static_cast<char>(block[at] ^ 0x01);
                    const bool compared = ParamGroupDiffers(type, g, changed.groups[g], block);
                    if (!compared || IsType2WeekHourBeyondNoSwitch(type, g, at, changed.groups[g]))
                        continue;
                    view->Refresh(changed, kReadTime);
                    EXPECT_TRUE(ParamGroupDiffers(type, g, view->BuildGroup(g), block))
                        << "model " << type << " group " << g << " loses byte " << at;
                }
                // Restoring the unaltered set resets the pages before the next group is checked.
                view->Refresh(read, kReadTime);
            }
        }
    }
}

TEST(ParamPages, NoFlagBeforeTheFirstRead)
{
    // No Refresh has been made yet, so no read exists for the flags to compare against.
    CDKSRZK05FormViewParam view;
    CParamPage* loop = view.SystemPage(0, QStringLiteral("Контур"));
    ASSERT_NE(loop, nullptr);
    // Index 1 is the tab of system A; index 0 is the sensor tab.
    view.OuterSheet()->setCurrentIndex(1);
    loop->Edit(1099)->setText(QStringLiteral("55"));
    view.SensorPage()->Edit(1201)->setText(QStringLiteral("1.5"));
    DrainEvents();
    // Edits made before any read neither raise a change flag nor mark a group for writing.
    EXPECT_FALSE(view.HasChanges());
    EXPECT_FALSE(view.BuildGroups().AnyMarked());
    // The values of a new page, before any read.
    EXPECT_EQ(view.SystemPage(0, QStringLiteral("Графики"))->Edit(1205)->text(), QStringLiteral("75"));
    EXPECT_EQ(view.SystemPage(0, QStringLiteral("Недельная программа"))->WeekCell(6, 3)->text(), QStringLiteral("=="));
    EXPECT_EQ(view.OuterSheet()->tabText(1), QStringLiteral("Настройки системы A"));
    EXPECT_EQ(view.OuterSheet()->tabText(2), QStringLiteral("Настройки системы B"));
}

TEST(ParamPages, OnlyTheEditedSystemIsFlaggedAndOnlyWhileValid)
{
    CDKSRZK0432FormViewParam view;
    int changes = 0;
    QObject::connect(&view, &CDKSRZKFormViewParam::ChangesChanged, [&] { ++changes; });
    SParamGroupSet read = PlainSet(DEV_RZK04M_32);
    // Offset 16 of system B holds 60, and control 1099 on the second system's loop page shows it.
    PutHostU16(reinterpret_cast<uint8_t*>(read.groups[PARAM_GROUP_SYS_B].data()) + 16, 60);
    view.Refresh(read, kReadTime);
    EXPECT_FALSE(view.HasChanges());

    view.OuterSheet()->setCurrentIndex(2);
    CEditReal* setPoint = view.SystemPage(1, QStringLiteral("Контур"))->Edit(1099);
    EXPECT_EQ(setPoint->text(), QStringLiteral("60"));
    setPoint->setText(QStringLiteral("65"));
    DrainEvents();
    EXPECT_TRUE(view.IsGroupChanged(PARAM_GROUP_SYS_B));
    EXPECT_FALSE(view.IsGroupChanged(PARAM_GROUP_SYS_A));
    EXPECT_FALSE(view.IsGroupChanged(PARAM_GROUP_SENS));
    EXPECT_TRUE(view.HasChanges());
    // The signal fired once, because the overall changed state switched only once.
    EXPECT_EQ(changes, 1);
    const SParamGroupSet built = view.BuildGroups();
    EXPECT_TRUE(built.marks[PARAM_GROUP_SYS_B]);
    EXPECT_FALSE(built.marks[PARAM_GROUP_SYS_A]);
    EXPECT_EQ(HostU16(ByteData(built.groups[PARAM_GROUP_SYS_B]) + 16), 65);
    // The write set keeps a mark only for the groups the build marked, so only system B would be
    // sent.
    const SParamGroupSet toWrite = BuildParamWriteSet(built, read);
    EXPECT_TRUE(toWrite.marks[PARAM_GROUP_SYS_B]);
    EXPECT_FALSE(toWrite.marks[PARAM_GROUP_SYS_A]);
    EXPECT_FALSE(toWrite.marks[PARAM_GROUP_SENS]);

    // Out of range: the page is invalid and its flag clear.
    setPoint->setText(QStringLiteral("151"));
    DrainEvents();
    EXPECT_FALSE(view.IsGroupChanged(PARAM_GROUP_SYS_B));
    EXPECT_FALSE(view.HasChanges());
    EXPECT_FALSE(view.IsGroupValid(PARAM_GROUP_SYS_B));

    // Back to what was read: no change.
    setPoint->setText(QStringLiteral("60"));
    DrainEvents();
    EXPECT_FALSE(view.HasChanges());

    // A refresh clears the flags.
    setPoint->setText(QStringLiteral("70"));
    DrainEvents();
    EXPECT_TRUE(view.HasChanges());
    // Refresh takes the set as the new baseline, so the pending edit no longer counts.
    view.Refresh(read, kReadTime);
    EXPECT_FALSE(view.HasChanges());
}

// The pages post nothing while they are filled; each edit posts, queued.
TEST(ParamPages, PagesAreMutedWhileFilled)
{
    CDKSRZK04FormViewParam view;
    int posted = 0;
    QObject::connect(&view, &CDKSRZKFormViewParam::ParamChanged, [&] { ++posted; });
    std::mt19937 rng(3);
    // Filling the pages with random values must post nothing.
    view.Refresh(NoiseSet(DEV_RZK04M_03, rng), kReadTime);
    EXPECT_EQ(posted, 0);
    CParamPage* pumps = view.SystemPage(0, QStringLiteral("Насосы"));
    ASSERT_NE(pumps, nullptr);
    // The click and the step each raise the counter right away, with no events processed in
    // between.
    pumps->Check(1140)->click();
    EXPECT_EQ(posted, 1);
    view.SystemPage(0, QStringLiteral("Контур"))->Edit(1099)->StepUp();
    EXPECT_EQ(posted, 2);
}

TEST(ParamPages, SingleLoopFlagsFollowEveryGroup)
{
    CDKSRZK04PFormViewParam view;
    SParamGroupSet read = PlainSet(DEV_RZK04P_03);
    view.Refresh(read, kReadTime);
    view.OuterSheet()->setCurrentIndex(0);
    // A graph point edits the control loop group; the flags of all four groups are recomputed.
    CParamPage* graphs = view.SystemPage(0, QStringLiteral("Графики"));
    ASSERT_NE(graphs, nullptr);
    // The built group holds this 90 as 9000 at offset 32 of the control-loop group, and the sensor
    // value -0.5 as -5 at byte 5.
    graphs->Edit(1300)->setText(QStringLiteral("90"));
    view.SensorPage()->Edit(1203)->setText(QStringLiteral("-0.5"));
    DrainEvents();
    EXPECT_TRUE(view.IsGroupChanged(PARAM_GROUP_CONT));
    EXPECT_TRUE(view.IsGroupChanged(PARAM_GROUP_SENS));
    EXPECT_FALSE(view.IsGroupChanged(PARAM_GROUP_PUMP));
    EXPECT_FALSE(view.IsGroupChanged(PARAM_GROUP_WEEK));
    const SParamGroupSet built = view.BuildGroups();
    EXPECT_EQ(static_cast<int16_t>(HostU16(ByteData(built.groups[PARAM_GROUP_CONT]) + 32)), 9000);
    EXPECT_EQ(static_cast<int8_t>(built.groups[PARAM_GROUP_SENS][5]), -5);
}

TEST(ParamPages, StepsThroughSpecialTexts)
{
    CDKSRZK05FormViewParam view;
    view.Refresh(PlainSet(DEV_RZK05M_03), kReadTime);
    CParamPage* loop = view.SystemPage(0, QStringLiteral("Контур"));
    CEditReal* limit = loop->Edit(1105);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(loop->Label(1105)->text(), QStringLiteral("Нижний порог режима ограничения, °С"));
    // Stepping up from 150 shows ГРАФ, and stepping down from 10 shows ВЫКЛ.
    limit->SetRealValue(150);
    limit->StepUp();
    EXPECT_EQ(limit->text(), QStringLiteral("ГРАФ"));
    limit->SetRealValue(10);
    limit->StepDown();
    EXPECT_EQ(limit->text(), QStringLiteral("ВЫКЛ"));

    CEditReal* cell = view.SystemPage(0, QStringLiteral("Недельная программа"))->WeekCell(0, 0);
    cell->SetRealValue(23);
    CSpinArrows* spin = nullptr;
    // The spin arrows are found through their buddy, which is the week cell itself.
    for (CSpinArrows* s : cell->parentWidget()->findChildren<CSpinArrows*>())
        if (s->Buddy() == cell)
            spin = s;
    ASSERT_NE(spin, nullptr);
    spin->UpButton()->click();
    // Stepping up from 23 gives ==, and a further step stays at ==. The built system A group then
    // holds 24 at the start of the week area.
    EXPECT_EQ(cell->text(), QStringLiteral("=="));
    spin->UpButton()->click();
    EXPECT_EQ(cell->text(), QStringLiteral("=="));
    EXPECT_EQ(view.BuildGroup(PARAM_GROUP_SYS_A)[GetSysLayout(DEV_RZK05M_03)->weekOffset], 24);
}

TEST(ParamPages, SystemTabsFollowTheKind)
{
    CDKSRZK0532FormViewParam view;
    // System A gets kind 0, which disables its tab and renames it Выключен, and system B gets kind
    // 2.
    view.Refresh(PlainSet(DEV_RZK05M_32, 0, 2), kReadTime);
    EXPECT_EQ(view.OuterSheet()->tabText(1), QStringLiteral("Выключен"));
    EXPECT_FALSE(view.OuterSheet()->isTabEnabled(1));
    EXPECT_FALSE(view.OuterSheet()->widget(1)->isEnabled());
    EXPECT_EQ(view.OuterSheet()->tabText(2), GetSystemKindName(2));
    EXPECT_TRUE(view.OuterSheet()->isTabEnabled(2));
    // The label uses the Russian month abbreviations after a leading space, the same format the
    // date tests expect.
    EXPECT_EQ(view.ReadTimeLabel()->text(), RussianLocale().toString(kReadTime, QStringLiteral(" dd MMM yyyy HH:mm:ss")));
}

// Kind 2 (hot water) relabels controls 1098, 1102 and 1107 and changes their ranges; model 2
// keeps its labels without units.
TEST(ParamPages, HotWaterLabelsAndRanges)
{
    struct Case
    {
        int type;
        int control;
        int kind;
        const char* label;
        double min;
        double max;
    };
    const Case cases[] = {
        {3, 1098, 1, "Период управления, мин", 1, 60},
        {3, 1098, 2, "Максимальный период, сек", 20, 120},
        {3, 1102, 1, "Снижение задающей температуры, °С", -10, 0},
        {3, 1102, 2, "Задающая температура, °С", 10, 150},
        {3, 1107, 1, "Tнв отключения отопления, °С", 5, 20},
        {3, 1107, 2, "Приоритет ГВС в системе \"СО+ГВ\"", 5, 20},
        {2, 1098, 2, "Максимальный период", 20, 120},
        {2, 1102, 1, "Снижение задающей температуры", -10, 0},
        {2, 1102, 2, "Задающая температура", 10, 150},
    };
    // Each model is refreshed with both systems set to the case's kind before its loop page is
    // read.
    for (const Case& c : cases) {
        std::unique_ptr<CDKSRZKFormViewParam> view(CreateFormViewParam(c.type));
        view->Refresh(PlainSet(c.type, c.kind, c.kind), kReadTime);
        CParamPage* loop = view->SystemPage(0, QStringLiteral("Контур"));
        EXPECT_EQ(loop->Label(c.control)->text(), QString::fromUtf8(c.label)) << c.type << " " << c.control;
        EXPECT_EQ(loop->Edit(c.control)->Minimum(), c.min) << c.type << " " << c.control << " kind " << c.kind;
        EXPECT_EQ(loop->Edit(c.control)->Maximum(), c.max) << c.type << " " << c.control << " kind " << c.kind;
    }
    // Stepping the hot-water set point down from its minimum shows "ВЫКЛ" (-64).
    CDKSRZK0436FormViewParam view;
    // Model type 36 with both systems in kind 2 has its hot-water set point at offset 18 of system
    // A.
    view.Refresh(PlainSet(DEV_RZK04M_36, 2, 2), kReadTime);
    CEditReal* setPoint = view.SystemPage(0, QStringLiteral("Контур"))->Edit(1102);
    setPoint->SetRealValue(10);
    setPoint->StepDown();
    EXPECT_EQ(setPoint->text(), QStringLiteral("ВЫКЛ"));
    EXPECT_EQ(static_cast<int16_t>(HostU16(ByteData(view.BuildGroup(PARAM_GROUP_SYS_A)) + 18)), -64);
}

// The pages each model shows, and the time of writing of each page.
TEST(ParamPages, PagesOfEveryModel)
{
    struct Case
    {
        int type;
        int outer;
        std::vector<const char*> nested;
    };
    // The outer count is the sensor tab plus one tab per system. Models 1 and 6 have a single
    // system, so their count is 2.
    const Case cases[] = {
        {1, 2, {"Контур", "Насосы", "Недельная программа", "Графики"}},
        {6, 2, {"Контур", "Насосы", "Недельная программа", "Графики"}},
        {2, 3, {"Контур", "Насосы", "Графики", "Недельная программа"}},
        {3, 3, {"Контур", "Насосы", "Графики"}},
        {7, 3, {"Контур", "Насосы", "Графики"}},
        {4, 3, {"Контур", "Насосы"}},
        {5, 3, {"Контур"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CDKSRZKFormViewParam> view(CreateFormViewParam(c.type));
        ASSERT_EQ(view->OuterSheet()->count(), c.outer) << c.type;
        EXPECT_EQ(view->OuterSheet()->tabText(0), QStringLiteral("Настройки датчиков"));
        // Each system tab after the sensor tab has a nested sheet with the same page list.
        for (int s = 0; s + 1 < c.outer; ++s) {
            QTabWidget* sheet = view->SystemSheet(s);
            ASSERT_EQ(sheet->count(), static_cast<int>(c.nested.size())) << c.type;
            for (int i = 0; i < sheet->count(); ++i)
                EXPECT_EQ(sheet->tabText(i), QString::fromUtf8(c.nested[static_cast<size_t>(i)])) << c.type;
        }
        // 2024-01-01 11:33:30 as the time of writing of the sensor group.
        SParamGroupSet read = PlainSet(c.type);
        // The low half packs 11, 33 and 15 at bits 11, 5 and 0, and the high half packs 24, 1 and
        // 1 at bits 9, 5 and 0. Because the test expects 30 seconds, the lowest field counts
        // two-second steps.
        const uint32_t raw = (11u << 11 | 33u << 5 | 15u) | ((24u << 9 | 1u << 5 | 1u) << 16);
        // Single-loop models keep the stamp in the last 8 bytes of the sensor block, and the
        // others keep it at byte 0.
        const int at = IsSingleLoopModel(c.type) ? read.groups[PARAM_GROUP_SENS].size() - 8 : 0;
        PutHostU32(reinterpret_cast<uint8_t*>(read.groups[PARAM_GROUP_SENS].data()) + at, raw);
        view->Refresh(read, kReadTime);
        const QDateTime written(QDate(2024, 1, 1), QTime(11, 33, 30));
        // Single-loop models show the write time with seconds, and the others show it to the
        // minute.
        EXPECT_EQ(view->SensorPage()->WriteTimeLabel()->text(),
                  RussianLocale().toString(written, IsSingleLoopModel(c.type) ? QStringLiteral(" dd MMM yyyy HH:mm:ss")
                                                                        : QStringLiteral(" dd MMM yyyy HH:mm")))
            << c.type;
    }
    // The sensor page of model 5 has its outside temperature for a failed T2; model 2 no scheme.
    CDKSRZK1732FormViewParam m5;
    // The model called m5 has edit 1266 and combo 1265 on its sensor page. Model 2 lacks that
    // combo, and its combo 1213 lists Замыкание as item 1.
    EXPECT_NE(m5.SensorPage()->Edit(1266), nullptr);
    EXPECT_NE(m5.SensorPage()->Combo(1265), nullptr);
    CDKSRZK05FormViewParam m2;
    EXPECT_EQ(m2.SensorPage()->Combo(1265), nullptr);
    EXPECT_EQ(m2.SensorPage()->Combo(1213)->itemText(1), QStringLiteral("Замыкание"));
}
