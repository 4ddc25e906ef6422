/*
 * Checks the archive export into spreadsheet templates end to end. Each test builds 32-byte
 * archive records whose first four bytes hold a packed date and time, with chosen fields overlaid.
 * It collects them in a block and runs ExportArchiveWithTemplate or ExportArchiveToFile. The saved
 * workbook is read back through XlsxTest and cells are located via the binding names it defines. A
 * recording operation context captures progress phases and can cancel at a chosen point. The
 * failure tests check that a refused, failed or cancelled export leaves any older file of the same
 * name byte for byte.
 */
#include "device/rzkdataitem.h"
#include "export/exportarchive.h"
#include "export/exportexcel.h"
#include "link/operationcontext.h"
#include "xlsxtesttools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <variant>
#include <vector>

using XlsxTest::Cell;

namespace {

// Used both as the device name passed to the export and as the sheet name expected afterwards. It
// contains a space, so formulas in the saved book quote it as 'Котельная 1'.
const QString kDevice = QStringLiteral("Котельная 1");

// One archive record: the hour on 1 March 2025 and the bytes to set.
struct SRec
{
    unsigned hour;
    // Pairs of byte offset and the bytes written there. Offsets below 4 would overwrite the packed
    // timestamp, and offset plus length must stay within the 32-byte record.
    std::vector<std::pair<int, std::vector<uint8_t>>> bytes;  // offset, little-endian bytes
};

// Zero-fills a 32-byte record and stores the packed time in bytes 0..1 and the packed date in
// bytes 2..3, low byte first. It then applies the overlays in order, so a later overlay at the
// same offset wins. SetBlock must return 0 for the item to be usable.
CRZKDataItem MakeItem(int kind, const SRec& r)
{
    std::array<uint8_t, 32> b{};
    const _DATE_TIME_RZK t = _DATE_TIME_RZK::Pack(2025, 3, 1, r.hour, 0, 0);
    b[0] = uint8_t(t.time);
    b[1] = uint8_t(t.time >> 8);
    b[2] = uint8_t(t.date);
    b[3] = uint8_t(t.date >> 8);
    for (const auto& [off, bytes] : r.bytes) {
        for (size_t i = 0; i < bytes.size(); ++i)
            b[size_t(off) + i] = bytes[i];
    }
    CRZKDataItem item;
    EXPECT_EQ(item.SetBlock(kind, b.data(), b.size()), 0);
    return item;
}

// Appends in the given order. The family cases pass oldest first, and one test passes newest first
// to check that the export orders rows itself.
CRZKDataItemArchBlock MakeBlock(int kind, const std::vector<SRec>& recs)
{
    CRZKDataItemArchBlock block;
    for (const SRec& r : recs)
        block.Append(MakeItem(kind, r));
    return block;
}

// Two's complement, low byte first. Le16(-150) gives 0x6A, 0xFF, and Le16(36000) gives 0xA0, 0x8C,
// the same bytes as the unsigned value.
std::vector<uint8_t> Le16(int v)
{
    return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)};
}

using Expected = std::variant<std::monostate, double, const char*>;

// Value holds the expected cell content: monostate means the cell must stay empty, a double means
// a number compared as a double, and a string means text.
struct SExpect
{
    const char* binding;
    int row;  // 0 = newest record
    Expected value;
};

struct SFamilyCase
{
    const char* name;
    // type_dev selects the device model for the export, and kind is the record kind given to
    // SetBlock; the wrong-kind test shows a mismatch between them is refused.
    int type_dev;
    int kind;
    const char* templateFile;
    std::vector<SRec> recs;  // oldest first, as the block holds them
    std::vector<SExpect> expect;
};

// Column letters of a binding from the saved workbook's defined names ("'X'!$U$5").
QString ColumnOf(const QJsonObject& book, const char* binding)
{
    // Worked example: "'Котельная 1'!$U$5" becomes "$U$5" after the '!', then "U5" with the
    // dollars removed, and "U" before the first digit. A binding the book does not define yields
    // an empty target and so an empty column.
    const QString target = book.value("names").toObject().value(QLatin1String(binding)).toString();
    const QString cell = target.section(u'!', 1).remove(u'$');
    return cell.left(cell.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
}

// Records progress as a front end would see it; may cancel at a chosen point.
class CRecordingContext : public COperationContext
{
public:
    QStringList texts;
    // Collects only the upper bound of each progress range, in the order the phases set them.
    std::vector<int> ranges;
    QString cancelIn;  // phase text in which to cancel ...
    int cancelAt = -1; // ... when the progress reaches this position

protected:
    void OnOperationText(const QString& text) override { texts << text; }
    void OnProgressRange(int, int high) override { ranges.push_back(high); }
    void OnProgressPos(int pos) override
    {
        // Cancels only when the latest phase text is cancelIn and the position is exactly
        // cancelAt. The export then ends with EXPORT_CANCELLED, as the cancel test expects.
        if (!texts.isEmpty() && texts.back() == cancelIn && pos == cancelAt)
            RunningFlag() = 0;
    }
};

// The template name is resolved in the test templates directory. The block is passed by pointer,
// so it must outlive the call.
SExportFileResult Export(const QString& templ, const QString& out, int type_dev, const CRZKDataItemArchBlock& block,
                         COperationContext* ctx = nullptr)
{
    return ExportArchiveWithTemplate(XlsxTest::Template(templ), out, {kDevice, type_dev, &block}, ctx);
}

// A cell without a value, whether the reader lists it (styled) or not.
bool IsEmpty(const QJsonValue& v)
{
    // Null covers a cell the reader lists for its style but without a value; undefined covers a
    // cell object without a "v" entry.
    return v.isNull() || v.isUndefined();
}

class ExportFamily : public ::testing::TestWithParam<SFamilyCase>
{
};

} // namespace

// Each record family lands in its template: values and texts per column, newest first,
// untouched cells where the value is missing, formats copied down, sheet renamed.
TEST_P(ExportFamily, WritesEveryBindingColumnNewestFirst)
{
    const SFamilyCase& c = GetParam();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    const CRZKDataItemArchBlock block = MakeBlock(c.kind, c.recs);
    const SExportFileResult res = Export(c.templateFile, out, c.type_dev, block);
    ASSERT_TRUE(res.Ok()) << res.errorText.toStdString();

    const int n = int(c.recs.size());
    // Reads far enough to reach row 5 + n + 1, the first row whose fill is checked below as not
    // copied.
    const QJsonObject book = XlsxTest::ReadWorkbook(out, 1, 5 + n + 2);
    EXPECT_EQ(book.value("sheets").toArray().first().toString(), kDevice);
    EXPECT_EQ(Cell(book, kDevice, "B2").value("v").toString(), QStringLiteral("=COUNTA('Котельная 1'!$A$5:$A$4000)"));
    EXPECT_EQ(Cell(book, "Итоги", "A2").value("v").toString(), QStringLiteral("второй лист"));
    EXPECT_TRUE(book.value("order_ok").toBool());
    for (int k = 0; k < n; ++k) {
        // Row 5 + k holds record n - 1 - k. With hours 10, 11 and 12, row 5 shows "01.03.25 12:00"
        // and row 7 shows "01.03.25 10:00"; the hour is zero-padded to two digits.
        const QString date = QStringLiteral("01.03.25 %1:00").arg(c.recs[size_t(n - 1 - k)].hour, 2, 10, QChar(u'0'));
        EXPECT_EQ(Cell(book, kDevice, QStringLiteral("A%1").arg(5 + k)).value("v").toString(), date);
    }
    // The row just past the last record must hold no timestamp.
    EXPECT_TRUE(IsEmpty(Cell(book, kDevice, QStringLiteral("A%1").arg(5 + n)).value("v")));

    for (const SExpect& e : c.expect) {
        const QString col = ColumnOf(book, e.binding);
        ASSERT_FALSE(col.isEmpty()) << e.binding;
        const QJsonObject cell = Cell(book, kDevice, col + QString::number(5 + e.row));
        const QJsonValue v = cell.value("v");
        if (std::holds_alternative<std::monostate>(e.value))
            EXPECT_TRUE(IsEmpty(v)) << e.binding << " row " << e.row << " holds " << v.toVariant().toString().toStdString();
        else if (const double* d = std::get_if<double>(&e.value))
            EXPECT_DOUBLE_EQ(v.toDouble(-12345.0), *d) << e.binding << " row " << e.row;
        else
            EXPECT_EQ(v.toString(), QString::fromUtf8(std::get<const char*>(e.value))) << e.binding << " row " << e.row;
    }
    // Every named cell's format is copied to the rows below it, and not further.
    QStringList named = GetExportBindingNames(c.type_dev);
    named << QStringLiteral("_TIME_STAMP_");
    for (const QString& name : named) {
        const QString col = ColumnOf(book, name.toLatin1().constData());
        // Bindings the template does not define are skipped, as a partial template is allowed.
        if (col.isEmpty())
            continue;
        const QString fill = Cell(book, kDevice, col + u'5').value("fill").toString();
        ASSERT_FALSE(fill.isEmpty()) << name.toStdString();
        for (int k = 1; k < n; ++k)
            EXPECT_EQ(Cell(book, kDevice, col + QString::number(5 + k)).value("fill").toString(), fill) << name.toStdString();
        // Row 5 + n + 1 sits past the copied rows, so it must keep a fill other than the named
        // row's.
        EXPECT_NE(Cell(book, kDevice, col + QString::number(5 + n + 1)).value("fill").toString(), fill) << name.toStdString();
    }
}

// Expectations trace the overlays. In the rzk04 case row 2 is the oldest record, hour 10, whose
// offset 4 holds Le16(2345) and must show 23.45 for _RZCP_T0_AV_. Row 1, hour 11, holds
// Le16(-8191) there and must show -81.91. Row 0, hour 12, with Le16(-24576) at that offset, must
// leave the cell empty. The case name also names each instantiated test.
INSTANTIATE_TEST_SUITE_P(
    Families, ExportFamily,
    ::testing::Values(
        SFamilyCase{"rzk04", 1, 3, "rzk04.xlsx",
                    {{10, {{4, Le16(2345)}, {6, Le16(-150)}, {8, Le16(-8192)}, {14, {0x1F, 0x00}}, {16, Le16(36000)},
                           {24, Le16(-8191)}, {26, Le16(-30000)}, {28, {0x34, 0x21, 0x5A, 0x00}}}},
                     {11, {{4, Le16(-8191)}, {8, Le16(0)}, {28, {0x90, 0x34}}, {31, {0x00}}}},
                     {12, {{4, Le16(-24576)}, {10, Le16(99)}, {22, Le16(5)}}}},
                    {{"_RZCP_T0_AV_", 2, 23.45}, {"_RZCP_T1_AV_", 2, -1.5}, {"_RZCP_T2_AV_", 2, {}},
                     {"_RZCP_EVENT_", 2, "0x1F"}, {"_RZCP_ERROR_", 2, "0x00"}, {"_RZCP_OPTM_K1_", 2, 3600.0},
                     {"_RZCP_MAX_T1T0_", 2, -81.91}, {"_RZCP_SIGMA_T1T0_", 2, {}}, {"_RZCP_TCP_", 2, "HT"},
                     {"_RZCP_SA_", 2, "ТП"}, {"_RZCP_MOP_", 2, "АВТО"}, {"_RZCP_MOC_", 2, "НОРМ"},
                     {"_RZCP_D_INP_", 2, "0x0A"}, {"_RZCP_R_OUT_", 2, "0x05"}, {"_RZCP_CRC_", 2, "0x00"},
                     {"_RZCP_T0_AV_", 1, -81.91}, {"_RZCP_T2_AV_", 1, 0.0}, {"_RZCP_TCP_", 1, "ВЫКЛ"},
                     {"_RZCP_SA_", 1, "??"}, {"_RZCP_MOP_", 1, {}}, {"_RZCP_MOC_", 1, "НИЖЕ"},
                     {"_RZCP_T0_AV_", 0, {}}, {"_RZCP_T3_AV_", 0, 0.99}, {"_RZCP_OPTM_H2_", 0, 0.5}}},
        SFamilyCase{"rzk05", 2, 4, "rzk05.xlsx",
                    {{7, {{4, {0x10, 0x00, 0xF6, 0x00, 0x01}}, {12, {57, 255}}, {15, {0x80}}, {16, Le16(125)},
                          {24, Le16(0x0005)}, {26, Le16(0x0008)}, {28, {0x03, 0x80, 0x00}}}},
                     {8, {{30, {0x05}}, {24, Le16(0)}}}},
                    {{"_RZCP_TA_S_", 1, 80.0}, {"_RZCP_TB_S_", 1, {}}, {"_RZCP_T1_AV_S_", 1, 54.0},
                     {"_RZCP_T2_AV_S_", 1, {}}, {"_RZCP_T3_AV_S_", 1, 65.0}, {"_RZCP_TCPU_S_", 1, {}},
                     {"_RZCP_PI1_S_", 1, 0.57}, {"_RZCP_PI2_S_", 1, {}}, {"_RZCP_OPTM_N1_", 1, 12.5},
                     {"_RZCP_MOD_A_", 1, "АВТК; РОГР"}, {"_RZCP_MOD_B_", 1, "????"}, {"_RZCP_D_INP_", 1, "0x03"},
                     {"_RZCP_R_OUT_", 1, "0x80"}, {"_RZCP_FLGS_", 1, {}}, {"_RZCP_FLGS_", 0, "0x05"},
                     {"_RZCP_MOD_A_", 0, {}}, {"_RZCP_PI1_S_", 0, 0.0}}},
        SFamilyCase{"rzk0532_xltx", 4, 5, "rzk05_tmpl.xltx",
                    {{1, {{4, {0x50, 0x40}}, {15, {0x00}}, {24, Le16(0x8000)}, {26, Le16(0x0041)}, {30, {0x00}}}},
                     {2, {{4, {0x00, 0x3F}}, {22, Le16(36000)}, {30, {0xFF}}}}},
                    {{"_RZCP_TA_S_", 1, 16.0}, {"_RZCP_TB_S_", 1, 0.0}, {"_RZCP_TCPU_S_", 1, {}},
                     {"_RZCP_MOD_A_", 1, "ВКЛН"}, {"_RZCP_MOD_B_", 1, "АВТК; ????"}, {"_RZCP_FLGS_", 1, {}},
                     {"_RZCP_TA_S_", 0, {}}, {"_RZCP_TB_S_", 0, -1.0}, {"_RZCP_OPTM_N4_", 0, 3600.0},
                     {"_RZCP_FLGS_", 0, "0xFF"}}},
        SFamilyCase{"rzk0432_xlsm", 3, 5, "rzk0432_macro.xlsm",
                    {{20, {{24, Le16(0x0040)}, {26, Le16(0x2001)}, {10, {100, 0}}, {18, Le16(7)}}}},
                    {{"_RZCP_MOD_A_", 0, "ОГРС"}, {"_RZCP_MOD_B_", 0, "АВТК; ВЫКЛ"}, {"_RZCP_T5_AV_S_", 0, 36.0},
                     {"_RZCP_T6_AV_S_", 0, {}}, {"_RZCP_OPTM_N2_", 0, 0.7}, {"_RZCP_FLGS_", 0, {}}}},
        SFamilyCase{"rzk0436", 7, 5, "rzk0436.xlsx",
                    {{5, {{15, {0x64}}, {20, Le16(10)}, {28, {0x11, 0x22, 0x33}}}},
                     {6, {{16, Le16(1)}, {24, Le16(0x8000)}}},
                     {23, {{26, Le16(0x0002)}}}},
                    {{"_RZCP_TCPU_S_", 2, 36.0}, {"_RZCP_OPTM_N3_", 2, 1.0}, {"_RZCP_D_INP_", 2, "0x11"},
                     {"_RZCP_R_OUT_", 2, "0x22"}, {"_RZCP_FLGS_", 2, "0x33"}, {"_RZCP_OPTM_N1_", 1, 0.1},
                     {"_RZCP_MOD_A_", 1, "ВКЛН"}, {"_RZCP_MOD_B_", 0, "НИЖЕ"}, {"_RZCP_TCPU_S_", 0, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each device type is paired with a record kind it does not accept. The message names the model
// family, and no output file may appear.
TEST(ExportExcel, WrongRecordKindGivesTheModelsMessageAndNoFile)
{
    const struct
    {
        int type_dev;
        int kind;
        const char* templ;
        const char* family;
    } cases[] = {
        {1, 5, "rzk04.xlsx", "RZK-04M"},    {6, 4, "rzk04.xlsx", "RZK-04M"},    {2, 3, "rzk05.xlsx", "RZK-05M"},
        {2, 5, "rzk05.xlsx", "RZK-05M"},    {3, 4, "rzk0432.xlsx", "RZK-05M-32"}, {4, 3, "rzk05.xlsx", "RZK-05M-32"},
        {5, 4, "rzk05.xlsx", "RZK-05M-32"}, {7, 3, "rzk0436.xlsx", "RZK-05M-32"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString out = dir.filePath(QStringLiteral("wrong.xlsx"));
        // One record at hour 1 with no overlays; only the kind matters here.
        const SExportFileResult res = Export(c.templ, out, c.type_dev, MakeBlock(c.kind, {{1, {}}}));
        EXPECT_EQ(res.result, EXPORT_FAILED);
        EXPECT_EQ(res.errorText, QStringLiteral("Тип данных архива не соответствует прибору %1.\nЭкспорт данных осуществить нельзя.")
                                     .arg(QLatin1String(c.family)));
        EXPECT_FALSE(QFile::exists(out)) << c.type_dev;
    }
}

TEST(ExportExcel, TemplateWithoutBindingNamesGivesTheMessageAndNoFile)
{
    QTemporaryDir dir;
    const CRZKDataItemArchBlock block = MakeBlock(3, {{1, {}}, {2, {}}});
    // Both templates must give the same binding-names message and leave no file.
    for (const char* templ : {"notime.xlsx", "nobind.xlsx"}) {
        const QString out = dir.filePath(QStringLiteral("x.xlsx"));
        const SExportFileResult res = Export(templ, out, 1, block);
        EXPECT_EQ(res.result, EXPORT_FAILED) << templ;
        EXPECT_EQ(res.errorText, QStringLiteral("В шаблоне не найдены имена привязки.\nЭкспорт данных осуществить нельзя."));
        EXPECT_FALSE(QFile::exists(out)) << templ;
    }
}

TEST(ExportExcel, EmptyOrInvalidBlockFailsSilently)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.xlsx"));
    CRZKDataItemArchBlock empty;
    // An empty block fails with no text at all, so a caller has nothing to show, and no file is
    // written.
    const SExportFileResult res = Export("rzk04.xlsx", out, 1, empty);
    EXPECT_EQ(res.result, EXPORT_FAILED);
    EXPECT_TRUE(res.errorText.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
}

// A template holding only some binding names gets those columns; the others are skipped.
TEST(ExportExcel, SkipsBindingNamesTheTemplateLacks)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("p.xlsx"));
    // Hour 9 with Le16(100) at offset 6 must show 1.0 for _RZCP_T1_AV_. Byte 15 set to 0x42 must
    // show "0x42" for _RZCP_ERROR_, while the untouched CRC byte shows "0x00".
    const SExportFileResult res = Export("partial04.xlsx", out, 1, MakeBlock(3, {{9, {{6, Le16(100)}, {15, {0x42}}}}}));
    ASSERT_TRUE(res.Ok()) << res.errorText.toStdString();
    const QJsonObject book = XlsxTest::ReadWorkbook(out, 5, 5);
    EXPECT_DOUBLE_EQ(Cell(book, kDevice, ColumnOf(book, "_RZCP_T1_AV_") + u'5').value("v").toDouble(), 1.0);
    EXPECT_EQ(Cell(book, kDevice, ColumnOf(book, "_RZCP_ERROR_") + u'5').value("v").toString(), QStringLiteral("0x42"));
    EXPECT_EQ(Cell(book, kDevice, ColumnOf(book, "_RZCP_CRC_") + u'5').value("v").toString(), QStringLiteral("0x00"));
    EXPECT_EQ(Cell(book, kDevice, "A5").value("v").toString(), QStringLiteral("01.03.25 09:00"));
}

// Both progress phases with their ranges; one record copies no format at all.
TEST(ExportExcel, ProgressPhasesAndSingleRecordWithoutFormatCopy)
{
    QTemporaryDir dir;
    CRecordingContext ctx;
    const QString out = dir.filePath(QStringLiteral("three.xlsx"));
    ASSERT_TRUE(Export("rzk04.xlsx", out, 1, MakeBlock(3, {{1, {}}, {2, {}}, {3, {}}}), &ctx).Ok());
    // With three records both phases run, formatting first and then writing.
    EXPECT_EQ(ctx.texts, (QStringList{QStringLiteral("\nУстановка форматирования ячеек..."), QStringLiteral("\nЗапись значений...")}));
    // The formatting range is 21 for rzk04.xlsx, and the writing range equals the record count, 3,
    // which is also the final position.
    EXPECT_EQ(ctx.ranges, (std::vector<int>{21, 3}));
    EXPECT_EQ(ctx.GetProgressPos(), 3);

    CRecordingContext one;
    const QString single = dir.filePath(QStringLiteral("one.xlsx"));
    ASSERT_TRUE(Export("rzk04.xlsx", single, 1, MakeBlock(3, {{4, {}}}), &one).Ok());
    // With a single record there are no rows to copy formats to, so only the writing phase is
    // reported.
    EXPECT_EQ(one.texts, QStringList{QStringLiteral("\nЗапись значений...")});
    // The template's own red cells below the named row keep their format.
    const QJsonObject book = XlsxTest::ReadWorkbook(single, 5, 7);
    EXPECT_EQ(Cell(book, kDevice, "A6").value("fill").toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(Cell(book, kDevice, "A7").value("fill").toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(Cell(book, kDevice, "A5").value("v").toString(), QStringLiteral("01.03.25 04:00"));
}

// A cancel in either phase ends the export; an older file of that name stays byte for
// byte and no temporary file is left beside it.
TEST(ExportExcel, CancelKeepsTheOlderFile)
{
    const struct
    {
        const char* phase;
        int at;
    } cases[] = {{"\nУстановка форматирования ячеек...", 2}, {"\nЗапись значений...", 1}, {"\nЗапись значений...", 3}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString out = dir.filePath(QStringLiteral("cancel.xlsx"));
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export");
        old.close();
        CRecordingContext ctx;
        ctx.cancelIn = QString::fromUtf8(c.phase);
        ctx.cancelAt = c.at;
        const SExportFileResult res = Export("rzk04.xlsx", out, 1, MakeBlock(3, {{1, {}}, {2, {}}, {3, {}}}), &ctx);
        EXPECT_EQ(res.result, EXPORT_CANCELLED) << c.phase << c.at;
        EXPECT_TRUE(res.errorText.isEmpty());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("older export")) << c.phase << c.at;
        old.close();
        // Hidden is included so that a dot-prefixed temporary file left beside the output would
        // also be caught.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("cancel.xlsx")});
    }
}

// Whatever stops an export before its file is written, the report written before under that
// name is kept byte for byte; a finished export replaces it.
TEST(ExportExcel, RefusedOrFailedExportKeepsTheOlderReport)
{
    const CRZKDataItemArchBlock good = MakeBlock(3, {{1, {}}, {2, {}}});
    const CRZKDataItemArchBlock wrongKind = MakeBlock(5, {{1, {}}});
    CRZKDataItemArchBlock empty;
    const struct
    {
        const char* name;
        QString templ;
        QString device;
        // Each case stops the export a different way: unreadable template, template without
        // bindings, mismatched record kind, empty block, or a device name that cannot become a
        // sheet name.
        const CRZKDataItemArchBlock* block;
    } cases[] = {
        {"template missing", QStringLiteral("/nonexistent/rzk04.xlsx"), kDevice, &good},
        {"no binding names", XlsxTest::Template(QStringLiteral("nobind.xlsx")), kDevice, &good},
        {"wrong record kind", XlsxTest::Template(QStringLiteral("rzk04.xlsx")), kDevice, &wrongKind},
        {"empty archive", XlsxTest::Template(QStringLiteral("rzk04.xlsx")), kDevice, &empty},
        {"sheet name refused", XlsxTest::Template(QStringLiteral("rzk04.xlsx")), QStringLiteral("Узел [1/2]"), &good},
    };
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report.xlsx"));
    const QByteArray older = "the report of last week";
    for (const auto& c : cases) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
        f.close();
        // Written before each case, so every case starts from the same older report.
        const SExportFileResult res = ExportArchiveWithTemplate(c.templ, out, {c.device, 1, c.block}, nullptr);
        EXPECT_EQ(res.result, EXPORT_FAILED) << c.name;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll(), older) << c.name;
        f.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.xlsx")}) << c.name;
    }
    const SExportFileResult ok = ExportArchiveWithTemplate(XlsxTest::Template(QStringLiteral("rzk04.xlsx")), out,
                                                           {kDevice, 1, &good}, nullptr);
    ASSERT_TRUE(ok.Ok()) << ok.errorText.toStdString();
    // The finished export does replace the older report; A5 shows hour 2, the newer of the two
    // records.
    EXPECT_EQ(Cell(XlsxTest::ReadWorkbook(out, 5, 5), kDevice, "A5").value("v").toString(), QStringLiteral("01.03.25 02:00"));
}

// A block held newest first still puts the newest record into the named row.
TEST(ExportExcel, NewestRecordOnTopWhateverTheBlockOrder)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rev.xlsx"));
    // Hours run 15, 14, 13, newest first, yet row 5 must still show 15:00 and row 7 13:00.
    ASSERT_TRUE(Export("rzk04.xlsx", out, 1, MakeBlock(3, {{15, {}}, {14, {}}, {13, {}}})).Ok());
    const QJsonObject book = XlsxTest::ReadWorkbook(out, 5, 7);
    EXPECT_EQ(Cell(book, kDevice, "A5").value("v").toString(), QStringLiteral("01.03.25 15:00"));
    EXPECT_EQ(Cell(book, kDevice, "A7").value("v").toString(), QStringLiteral("01.03.25 13:00"));
}

TEST(ExportExcel, DeviceNameASheetCannotCarryFailsWithTheText)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("n.xlsx"));
    const CRZKDataItemArchBlock block = MakeBlock(3, {{1, {}}});
    // The name holds '[' and '/', which a sheet name may not carry, and the message must repeat
    // the name.
    const SExportFileResult res = ExportArchiveWithTemplate(XlsxTest::Template(QStringLiteral("rzk04.xlsx")), out,
                                                            {QStringLiteral("Узел [1/2]"), 1, &block}, nullptr);
    EXPECT_EQ(res.result, EXPORT_FAILED);
    EXPECT_TRUE(res.errorText.contains(QStringLiteral("Узел [1/2]")));
    EXPECT_FALSE(QFile::exists(out));
}

// An output name that is the template itself (also through a link or another spelling)
// is refused before anything is removed: the template stays as it was.
TEST(ExportExcel, OutputThatIsTheTemplateIsRefusedAndTheTemplateKept)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("report.xlsx"));
    ASSERT_TRUE(QFile::copy(XlsxTest::Template(QStringLiteral("rzk04.xlsx")), templ));
    QFile original(templ);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    const QString link = dir.filePath(QStringLiteral("link.xlsx"));
    ASSERT_TRUE(QFile::link(templ, link));
    // The folder must exist so that "sub/../report.xlsx" resolves on the file system to the
    // template itself.
    QDir().mkdir(dir.filePath(QStringLiteral("sub")));
    const CRZKDataItemArchBlock block = MakeBlock(3, {{1, {}}, {2, {}}});
    // Three spellings of the template path: the plain path, the symbolic link, and a path through
    // "sub/..". Each one must be refused.
    for (const QString& out : {templ, link, dir.filePath(QStringLiteral("sub/../report.xlsx"))}) {
        const SExportFileResult res = ExportArchiveWithTemplate(templ, out, {kDevice, 1, &block}, nullptr);
        EXPECT_EQ(res.result, EXPORT_FAILED) << out.toStdString();
        EXPECT_TRUE(res.errorText.contains(QStringLiteral("шаблон отчёта"))) << res.errorText.toStdString();
        QFile after(templ);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << out.toStdString();
        EXPECT_EQ(after.readAll(), bytes) << out.toStdString();
    }
    // Through the link the template is the one opened, and another output name works.
    const SExportFileResult ok = ExportArchiveWithTemplate(link, dir.filePath(QStringLiteral("out.xlsx")), {kDevice, 1, &block}, nullptr);
    EXPECT_TRUE(ok.Ok()) << ok.errorText.toStdString();
}

// An output file that cannot be written gives the reason in Russian.
TEST(ExportExcel, SaveFailureGivesTheReasonInRussian)
{
    QTemporaryDir dir;
    const CRZKDataItemArchBlock block = MakeBlock(3, {{1, {}}});
    const QString out = dir.filePath(QStringLiteral("no/such/folder/out.xlsx"));
    const SExportFileResult res = Export("rzk04.xlsx", out, 1, block);
    EXPECT_EQ(res.result, EXPORT_FAILED);
    EXPECT_EQ(res.errorText, QStringLiteral("Не удалось записать файл \"%1\": файл или папка не найдены.").arg(out));
}

TEST(ExportArchiveToFile, PicksTheReportAndProposesTheName)
{
    QTemporaryDir dir;
    QFile list(QDir(XlsxTest::TemplatesDir()).filePath(QStringLiteral("list.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Lines end in CRLF and fields are split by '|'. The second line differs only in letter case,
    // spaces and a leading dot on the extension, yet reportIndex 1 must pick it, the full rzk04
    // template.
    list.write("RZK-04M|partial04|xlsx|xlsx|Частичный\r\nrzk-04m | rzk04 | .xlsx | xlsx | Полный\r\n");
    list.close();
    const CRZKDataItemArchBlock block = MakeBlock(3, {{1, {}}, {2, {}}});
    SExportFileParams params;
    params.templatesDir = XlsxTest::TemplatesDir();
    params.reportIndex = 1;
    params.outputDir = dir.path();
    params.date = QDate(2025, 3, 1);
    const SExportFileResult res = ExportArchiveToFile(params, {kDevice, 1, &block}, nullptr);
    ASSERT_TRUE(res.Ok()) << res.errorText.toStdString();
    // The proposed name joins the device name, with its space turned into an underscore, and the
    // date in year-month-day form.
    EXPECT_EQ(res.outputPath, QDir(dir.path()).filePath(QStringLiteral("Котельная_1_2025-03-01.xlsx")));
    const QJsonObject book = XlsxTest::ReadWorkbook(res.outputPath, 5, 5);
    EXPECT_FALSE(ColumnOf(book, "_RZCP_T4_AV_").isEmpty()); // the full template, not the partial one

    params.reportIndex = 2;
    // Only two reports are listed for this model, so index 2 must fail with a message.
    EXPECT_FALSE(ExportArchiveToFile(params, {kDevice, 1, &block}, nullptr).errorText.isEmpty());
    // No line in the list names the model of device type 2, so the failure must point at list.txt.
    const SExportFileResult none = ExportArchiveToFile(params, {kDevice, 2, &block}, nullptr);
    EXPECT_EQ(none.result, EXPORT_FAILED);
    EXPECT_TRUE(none.errorText.contains(QStringLiteral("list.txt")));
    QFile::remove(list.fileName());
}

namespace {

// Every sheet of a workbook as CSV lines through LibreOffice, values as shown; empty when
// the conversion fails.
std::map<QString, QStringList> ConvertWithLibreOffice(const QString& soffice, const QString& path, const QString& workDir)
{
    QProcess lo;
    lo.setWorkingDirectory(workDir);
    // A profile kept inside the work directory keeps LibreOffice from using a shared user profile.
    // Each sheet is converted to its own CSV file beside the input.
    lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + QDir(workDir).filePath(QStringLiteral("profile")),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
                       QStringLiteral("--outdir"), workDir, path});
    // Waits up to 180 seconds for the conversion to finish.
    EXPECT_TRUE(lo.waitForFinished(180000));
    EXPECT_EQ(lo.exitCode(), 0) << lo.readAllStandardError().constData();
    std::map<QString, QStringList> sheets;
    const QString base = QFileInfo(path).completeBaseName() + u'-';
    for (const QString& name : QDir(workDir).entryList({base + QStringLiteral("*.csv")}, QDir::Files)) {
        QFile f(QDir(workDir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            sheets[name.mid(base.size()).chopped(4)] = QString::fromUtf8(f.readAll()).split(u'\n');
    }
    return sheets;
}

} // namespace

// Where LibreOffice is installed, it opens the exports of every template kind as a second
// independent reader and recalculates the formulas that refer to the renamed sheet.
TEST(ExportExcel, LibreOfficeOpensTheExportAndRecalculates)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const struct
    {
        const char* templ;
        int type_dev;
        int kind;
    } cases[] = {{"rzk04.xlsx", 1, 3}, {"rzk05_tmpl.xltx", 4, 5}, {"rzk0432_macro.xlsm", 3, 5}, {"stale.xlsx", 1, 3},
                 {"encoded.xlsx", 1, 3}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("lo.xlsx"));
        // Three records at hours 10, 11 and 12. Offset 4 holds 2345 in the first and -150 in the
        // second, and byte 14 of the third holds 0x1F.
        const CRZKDataItemArchBlock block = MakeBlock(c.kind, {{10, {{4, Le16(2345)}}}, {11, {{4, Le16(-150)}}}, {12, {{14, {0x1F}}}}});
        const SExportFileResult res = Export(c.templ, out, c.type_dev, block);
        ASSERT_TRUE(res.Ok()) << res.errorText.toStdString();
        const auto sheets = ConvertWithLibreOffice(soffice, out, dir.path());
        ASSERT_EQ(sheets.size(), 2U) << c.templ;
        const QStringList first = sheets.at(kDevice);
        ASSERT_GE(first.size(), 8) << c.templ;
        // Line index i is spreadsheet row i + 1, so index 1 is the count row, index 4 is row 5
        // with the newest record, and index 6 is row 7 with the oldest.
        EXPECT_TRUE(first[1].startsWith(QStringLiteral("Записей:,3"))) << first[1].toStdString();
        EXPECT_TRUE(first[4].startsWith(QStringLiteral("01.03.25 12:00,"))) << first[4].toStdString();
        EXPECT_TRUE(first[6].startsWith(QStringLiteral("01.03.25 10:00,"))) << first[6].toStdString();
        const QStringList other = sheets.at(QStringLiteral("Итоги"));
        ASSERT_GE(other.size(), 2);
        EXPECT_EQ(other[0].trimmed(), QStringLiteral("Последняя запись,01.03.25 12:00")) << c.templ;
        EXPECT_TRUE(other[1].startsWith(QStringLiteral("второй лист"))) << other[1].toStdString();
        // Only the rzk04 record kind puts these values into _RZCP_T0_AV_. Row 6 holds hour 11 with
        // -150, shown as -1.50, and row 7 holds hour 10 with 2345, shown as 23.45.
        if (c.kind == 3) {
            // "_RZCP_T0_AV_" is the last of 21 columns; its "0.00" format shows two decimals.
            EXPECT_TRUE(first[5].endsWith(QStringLiteral(",-1.50"))) << first[5].toStdString();
            EXPECT_TRUE(first[6].endsWith(QStringLiteral(",23.45"))) << first[6].toStdString();
        }
    }
}
