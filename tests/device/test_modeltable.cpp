#include "device/modeltable.h"
#include "link/operationcontext.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

namespace {

QString idText(const char* prefix15, const char* firmware = "  v2.10 build 17")
{
    // 15 characters of model, then firmware padded to 32 characters in all.
    QString s = QString::fromLatin1(prefix15);
    s += QString::fromLatin1(firmware);
    return s.leftJustified(31, u' ').left(31) + u'x';
}

TEST(ModelTable, NamesAndPrefixesOfEveryModel)
{
    const char* names[] = {"???-???-??", "RZK-04M-03", "RZK-05M-03", "RZK-04M-32", "RZK-05M-32",
                           "RZK-17M-32", "RZK-04P-03", "RZK-04M-36", "???-???-??"};
    const char* prefixes[] = {"???-???-??? ??", "RZK-04M-230 03", "RZK-05M-230 03", "RZK-04M-230 32",
                              "RZK-05M-230 32", "RZK-17M-230 32", "RZK-04P-230 03", "RZK-04M-230 36",
                              "???-???-??? ??"};
    for (int t = 0; t <= 8; ++t) {
        EXPECT_EQ(GetDevTypeName(t), QString::fromLatin1(names[t])) << t;
        EXPECT_EQ(GetDevTypeIdStr(t), QString::fromLatin1(prefixes[t])) << t;
    }
}

TEST(ModelTable, RegisterMapRowsAndUnknownModels)
{
    for (int area = 0; area < REG_AREA_COUNT; ++area) {
        EXPECT_EQ(GetRegArea(0, area).count, 0);
        EXPECT_EQ(GetRegArea(8, area).start, 0);
    }
    EXPECT_EQ(GetRegArea(5, AREA_CUR_DATA).count, 38);
    EXPECT_EQ(GetRegArea(5, AREA_REG_TYPE_B).start, 1346);
    EXPECT_EQ(GetRegArea(6, AREA_SENSORS).count, 20);
    EXPECT_EQ(GetRegArea(1, AREA_SENSORS).start, 808);
    EXPECT_EQ(GetRegArea(2, AREA_SYSTEM_B).count, 70);
    EXPECT_EQ(GetRegArea(7, AREA_SYSTEM_B).count, 94);
    EXPECT_EQ(GetArchCapacity(1), 896u);
    EXPECT_EQ(GetArchCapacity(4), 1920u);
}

// The whole register map as the regulators' documentation lists it, area by area: a wrong start
// register would only show as a device answering with other data, which no exchange test notices
// because the test peer is set up from the same map.
TEST(ModelTable, RegisterMapOfEveryModel)
{
    struct SRow
    {
        int area;
        SRegArea m1, m2, m347, m5, m6;
    };
    const SRow rows[] = {
        {AREA_ID_STR, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}},
        {AREA_SER_NUM, {301, 3}, {305, 3}, {305, 3}, {305, 3}, {301, 3}},
        {AREA_CUR_DATA, {3100, 16}, {3100, 32}, {3100, 32}, {3100, 38}, {3100, 16}},
        {AREA_LAST_ARCH, {2101, 1}, {2103, 1}, {2103, 1}, {2103, 1}, {2101, 1}},
        {AREA_CLOCK, {3101, 3}, {3101, 3}, {3101, 3}, {3101, 3}, {3101, 3}},
        {AREA_ARCH_FILE, {1, 896}, {1, 896}, {1, 1920}, {1, 1920}, {1, 896}},
        {AREA_ARCH_REC_LEN, {1, 16}, {1, 16}, {1, 16}, {1, 16}, {1, 16}},
        {AREA_SYSTEM_A, {1100, 36}, {1100, 70}, {1100, 94}, {1100, 94}, {1100, 36}},
        {AREA_PUMPS, {1300, 16}, {1164, 6}, {1150, 6}, {1150, 6}, {1300, 16}},
        {AREA_WEEK, {1600, 32}, {1136, 28}, {1166, 28}, {1166, 28}, {1600, 32}},
        {AREA_STATE, {3107, 1}, {3107, 1}, {3107, 1}, {3107, 1}, {3107, 1}},
        {AREA_FLAP_A, {3108, 1}, {1600, 1}, {1600, 1}, {1600, 1}, {3108, 1}},
        {AREA_FLAP_B, {3108, 1}, {1601, 1}, {1601, 1}, {1601, 1}, {3108, 1}},
        {AREA_STROKE_A, {1105, 1}, {1107, 1}, {1107, 1}, {1107, 1}, {1105, 1}},
        {AREA_STROKE_B, {1105, 1}, {1307, 1}, {1307, 1}, {1307, 1}, {1105, 1}},
        {AREA_SENSORS, {808, 8}, {800, 14}, {800, 14}, {800, 15}, {800, 20}},
        {AREA_SYSTEM_B, {0, 0}, {1300, 70}, {1300, 94}, {1300, 94}, {0, 0}},
        {AREA_REG_TYPE_A, {0, 0}, {0, 0}, {0, 0}, {1146, 1}, {0, 0}},
        {AREA_REG_TYPE_B, {0, 0}, {0, 0}, {0, 0}, {1346, 1}, {0, 0}},
    };
    ASSERT_EQ(std::size(rows), static_cast<size_t>(REG_AREA_COUNT));
    for (const SRow& r : rows) {
        const std::pair<int, SRegArea> expected[] = {{1, r.m1}, {2, r.m2}, {3, r.m347}, {4, r.m347},
                                                     {5, r.m5},  {6, r.m6}, {7, r.m347}};
        for (const auto& [type, area] : expected) {
            const SRegArea got = GetRegArea(type, r.area);
            EXPECT_EQ(got.start, area.start) << "model " << type << " area " << r.area;
            EXPECT_EQ(got.count, area.count) << "model " << type << " area " << r.area;
        }
    }
    EXPECT_EQ(GetRegArea(1, REG_AREA_COUNT).count, 0);
    EXPECT_EQ(GetRegArea(1, -1).count, 0);
}

TEST(ModelTable, IdentificationTextMatching)
{
    // The prefix with two blanks in place of the model's blank: positions 11 and 12.
    const QString ok = idText("RZK-04M-230  32");
    ASSERT_EQ(ok.size(), 32);
    EXPECT_EQ(IdStrToDevTypeName(ok), QStringLiteral("RZK-04M-32"));
    EXPECT_EQ(IdStrToDevTypeName(ok.left(31)), QStringLiteral("???-???-??"));
    EXPECT_EQ(IdStrToDevTypeName(ok + u'x'), QStringLiteral("???-???-??"));
    QString oneBlank = ok;
    oneBlank[12] = u'0';
    EXPECT_EQ(IdStrToDevTypeName(oneBlank), QStringLiteral("???-???-??"));
}

TEST(ModelTable, CheckIdStrReportsMismatchWithExpectedPrefix)
{
    COperationContext ctx;
    const QString model3 = idText("RZK-04M-230  32");
    EXPECT_TRUE(CheckIdStr(&ctx, 3, model3));
    EXPECT_FALSE(CheckIdStr(&ctx, 4, model3));
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Считанный идентификатор \"%1\" не соответствует типу прибора \"RZK-05M-230 32\".")
                  .arg(model3));
}

TEST(ModelTable, SerialNumbersCompareCaseLess)
{
    COperationContext ctx;
    EXPECT_TRUE(CheckSerNum(&ctx, QStringLiteral("AB1234"), QStringLiteral("ab1234")));
    EXPECT_FALSE(CheckSerNum(&ctx, QStringLiteral("AB1234"), QStringLiteral("AB1235")));
    EXPECT_EQ(ctx.GetLastErrorText(),
              QStringLiteral("Считанный серийный номер \"AB1235\" не соответствует заданному \"AB1234\"."));
}

TEST(ModelTable, SystemKindNames)
{
    EXPECT_EQ(GetSystemKindName(0), QStringLiteral("Выключен"));
    EXPECT_EQ(GetSystemKindName(5), QStringLiteral("Управление насосами (НН)"));
    EXPECT_EQ(GetSystemKindName(6), QStringLiteral("Неизвестный контур"));
}

TEST(OperationContext, TextsAreDroppedAfterCancelButErrorStaysReadable)
{
    COperationContext ctx;
    ctx.SetLastErrorText(QStringLiteral("first"));
    ctx.SetOperationText(QStringLiteral("step"));
    ctx.RunningFlag() = 0;
    ctx.SetLastErrorText(QStringLiteral("second"));
    ctx.SetOperationText(QStringLiteral("other"));
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("first"));
    EXPECT_EQ(ctx.GetOperationText(), QStringLiteral("step"));
}

}  // namespace
