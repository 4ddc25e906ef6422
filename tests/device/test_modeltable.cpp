#include "device/modeltable.h"
#include "link/operationcontext.h"

#include <gtest/gtest.h>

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
