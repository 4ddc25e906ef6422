/*
 * Tests that the workbook reader refuses damaged or unusual input with a non-empty error text, and
 * that whatever it accepts can be edited and saved in order. Every case starts from the rzk04.xlsx
 * template written by the fixture scripts. TemplateBytes reads it, WithPart repacks it through
 * CXlsxPackage with one part replaced or removed, and ExpectRefused opens the bytes in a fresh
 * CXlsxWorkbook. Saved files are read back by openpyxl through XlsxTest::ReadWorkbook, so the
 * checks see each file as an independent reader does. Cell positions given to a sheet are {row,
 * column}, both counted from 1, so {1, 2} is B1.
 */
#include "export/excel2010.h"
#include "export/xlsxpackage.h"
#include "export/xlsxworkbook.h"
#include "xlsxtesttools.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A failed open is recorded as a test failure but still returns, giving an empty array that
    // the callers then pass on as a workbook.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray TemplateBytes()
{
    return ReadAll(XlsxTest::Template(QStringLiteral("rzk04.xlsx")));
}

// The template repacked with one part replaced (or removed when data is null).
QByteArray WithPart(const QString& part, const QByteArray& data)
{
    CXlsxPackage pkg;
    EXPECT_TRUE(pkg.LoadBuffer(TemplateBytes()));
    // Only a null QByteArray removes the part; QByteArray("") is empty but not null, so it stores
    // an empty part.
    if (data.isNull())
        pkg.RemovePart(part);
    else
        pkg.SetPart(part, data);
    return pkg.SaveToBuffer();
}

void ExpectRefused(const QByteArray& bytes, const char* what)
{
    CXlsxWorkbook wb;
    EXPECT_FALSE(wb.OpenBuffer(bytes)) << what;
    EXPECT_FALSE(wb.GetErrorText().isEmpty()) << what;
}

} // namespace

TEST(XlsxRobustness, DamagedContainersGiveAnErrorText)
{
    const QByteArray good = TemplateBytes();
    ExpectRefused(QByteArray(), "empty file");
    ExpectRefused("just some text, not a workbook", "text");
    ExpectRefused(good.left(good.size() / 2), "truncated");
    // Cutting 10 bytes leaves the end-of-central-directory record, at least 22 bytes long,
    // incomplete while all earlier data stays intact.
    ExpectRefused(good.left(good.size() - 10), "cut central directory");
    QByteArray flipped = good;
    // Inside the compressed data of the first part: inflating or its checksum fails.
    for (int i = 60; i < 90; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);
    ExpectRefused(flipped, "corrupted data");
}

TEST(XlsxRobustness, MissingOrBrokenPartsGiveAnErrorText)
{
    // Each package still unzips; what breaks is the workbook inside: required parts missing,
    // relations leading nowhere, a sheet whose id has no relation, rows or cells out of order, a
    // cell addressed in another row, a row beyond the 1,048,576 a sheet can have, a sheet without
    // sheetData, unclosed XML and an empty part.
    const struct
    {
        const char* part;
        const char* data;  // nullptr: remove the part
    } cases[] = {
        {"[Content_Types].xml", nullptr},
        {"_rels/.rels", nullptr},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"},
        {"xl/workbook.xml", nullptr},
        {"xl/_rels/workbook.xml.rels", nullptr},
        {"xl/worksheets/sheet1.xml", nullptr},
        {"xl/workbook.xml", "<workbook><sheets></sheets></workbook>"},
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" r:id=\"rIdNone\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"2\"/><row r=\"1\"/></sheetData></worksheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"B1\"/><c r=\"A1\"/></row></sheetData></worksheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A2\"/></row></sheetData></worksheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"2000000\"/></sheetData></worksheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet></worksheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row></sheetData>"},
        {"xl/worksheets/sheet1.xml", ""},
    };
    // A null data pointer becomes a null QByteArray, which WithPart takes as removal.
    for (const auto& c : cases)
        ExpectRefused(WithPart(QString::fromLatin1(c.part), c.data ? QByteArray(c.data) : QByteArray()), c.part);
}

// A part whose directory entry claims more than a template may hold is refused before
// anything is inflated.
TEST(XlsxRobustness, OversizedPartIsRefusedWithoutInflating)
{
    QByteArray zip = TemplateBytes();
    // 0x40000000 is 1 GiB; only the size fields change, so the compressed data still ends where it
    // did.
    const quint32 huge = 0x40000000;
    int patched = 0;
    // Stopping 30 bytes short keeps the 4-byte signature check and the write at offset 24 to 27
    // inside the buffer.
    for (int i = 0; i + 30 < zip.size(); ++i) {
        int at = -1;
        if (std::memcmp(zip.constData() + i, "PK\x03\x04", 4) == 0)
            at = i + 22;  // local header: uncompressed size
        else if (std::memcmp(zip.constData() + i, "PK\x01\x02", 4) == 0)
            at = i + 24;  // central directory: uncompressed size
        if (at < 0)
            continue;
        // The value is copied in host byte order, which matches the little-endian ZIP fields on a
        // little-endian machine.
        std::memcpy(zip.data() + at, &huge, 4);
        ++patched;
    }
    // Each part of the template has a local and a central header, so fewer than three patches
    // means the scan missed them.
    ASSERT_GT(patched, 2);
    CXlsxWorkbook wb;
    EXPECT_FALSE(wb.OpenBuffer(zip));
    EXPECT_FALSE(wb.GetErrorText().isEmpty());
}

// Random damage anywhere in the file never crashes: the workbook opens or says why not,
// and what opens can be filled and saved.
TEST(XlsxRobustness, RandomDamageNeverCrashes)
{
    const QByteArray good = TemplateBytes();
    // A fixed seed damages the same bytes on every run, so a failing round repeats.
    std::mt19937 rng(20250301);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = good;
        // Between 1 and 8 bytes per round are overwritten with random values, anywhere in the
        // file, headers included.
        const int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f)
            bytes[int(rng() % uint32_t(bytes.size()))] = char(rng());
        CXlsxWorkbook wb;
        if (!wb.OpenBuffer(bytes)) {
            EXPECT_FALSE(wb.GetErrorText().isEmpty());
            continue;
        }
        // The return value is ignored: damage may have changed the sheet list, and the point is
        // only that an opened workbook takes edits and saves.
        wb.RenameFirstSheet(QStringLiteral("Котельная 1"));
        const Xlsx::SCellPos pos = wb.FindNamedCell(QStringLiteral("_TIME_STAMP_"));
        // Damage may have erased the defined name, so the position is checked before writing.
        if (pos.IsValid())
            wb.FirstSheet().SetText(pos, QStringLiteral("01.03.25 10:00"));
        EXPECT_FALSE(wb.SaveToBuffer().isEmpty());
    }
}

// A sheet of tens of thousands of rows opens, takes writes in its middle and at its end,
// and saves in order.
TEST(XlsxRobustness, HugeSheetIsFilledAndSaved)
{
    // 30,000 rows of four cells (A, C, E, G) give 120,000 cells.
    const int rows = 30000;
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1\"/><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (const char* col : {"A", "C", "E", "G"})
            sheet += QByteArray("<c r=\"") + col + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    CXlsxWorkbook wb;
    ASSERT_TRUE(wb.OpenBuffer(WithPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet))) << wb.GetErrorText().toStdString();
    CXlsxSheet& s = wb.FirstSheet();
    // Rows 100, 107, … up to 30095 get B (between A and C) and H (after G). Rows past 30000 do not
    // exist yet, so the last writes append rows at the end: 30095 = 100 + 7·4285.
    for (int r = 100; r <= rows + 100; r += 7) {
        s.SetText({r, 2}, QStringLiteral("x"));
        s.SetNumber({r, 8}, r / 2.0);
    }
    // A style alone on row 30500 creates that row, so max_row reaches rows + 500.
    s.SetStyle({rows + 500, 1}, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xlsx"));
    ASSERT_TRUE(wb.SaveAs(path)) << wb.GetErrorText().toStdString();
    // Reading only rows 29990 to 30100 keeps the script's JSON small while covering the last
    // original rows and the appended ones.
    const QJsonObject book = XlsxTest::ReadWorkbook(path, rows - 10, rows + 100);
    EXPECT_TRUE(book.value("order_ok").toBool());
    EXPECT_TRUE(book.value("crc_ok").toBool());
    const QString first = book.value("sheets").toArray().first().toString();
    // 29990 = 100 + 7·4270 lies on the write grid, so B29990 holds the text.
    EXPECT_EQ(XlsxTest::Cell(book, first, QStringLiteral("B%1").arg(29990)).value("v").toString(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(XlsxTest::Cell(book, first, QStringLiteral("H%1").arg(30095)).value("v").toDouble(), 30095 / 2.0);
    EXPECT_DOUBLE_EQ(XlsxTest::Cell(book, first, QStringLiteral("G%1").arg(rows)).value("v").toDouble(), rows);
    EXPECT_EQ(book.value("max_row").toObject().value(first).toInt(), rows + 500);
}

// Addresses in another spelling ("b1", "$B$1") or left out name the same cells.
TEST(XlsxRobustness, CellAddressesInAnySpellingAreFound)
{
    // "$b$1" names B1. The cell without r follows it, so it is C1. The row without r follows row
    // 1, so it is row 2. "d2" names D2.
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"$b$1\" s=\"1\"><v>1</v></c><c><v>2</v></c></row>"
                             "<row><c r=\"d2\"><v>3</v></c></row></sheetData></worksheet>";
    CXlsxWorkbook wb;
    ASSERT_TRUE(wb.OpenBuffer(WithPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet))) << wb.GetErrorText().toStdString();
    CXlsxSheet& s = wb.FirstSheet();
    // Style 1 is read from the B1 spelled "$b$1", which shows the address was understood.
    EXPECT_EQ(s.GetStyle({1, 2}), 1U);
    s.SetNumber({1, 2}, 10);
    s.SetNumber({1, 3}, 20);  // the cell without an address follows B1
    s.SetNumber({2, 4}, 30);
    // A2 is new and must be placed before D2 in row 2; order_ok checks that it was.
    s.SetNumber({2, 1}, 40);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refs.xlsx"));
    ASSERT_TRUE(wb.SaveAs(path));
    const QJsonObject book = XlsxTest::ReadWorkbook(path);
    EXPECT_TRUE(book.value("order_ok").toBool());
    const QString first = book.value("sheets").toArray().first().toString();
    const QJsonObject cells = book.value("cells").toObject().value(first).toObject();
    // QJsonObject keys come back sorted, hence A2 first.
    EXPECT_EQ(cells.keys(), (QStringList{"A2", "B1", "C1", "D2"}));
    EXPECT_EQ(cells.value("B1").toObject().value("v").toInt(), 10);
    EXPECT_EQ(cells.value("C1").toObject().value("v").toInt(), 20);
    EXPECT_EQ(cells.value("D2").toObject().value("v").toInt(), 30);
    EXPECT_EQ(cells.value("A2").toObject().value("v").toInt(), 40);
}

// Overwriting the cell that holds a shared formula gives each cell sharing it the formula
// written out for its own place, as the spreadsheet does.
TEST(XlsxRobustness, OverwritingASharedFormulaKeepsTheDependentFormulas)
{
    // Group 0 has B1 as its master (ref B1:C3, formula A1*2+$A$1) and dependents C1, B2, B3 and
    // C3; C2 is absent. Group 1 has D3 as its master (A3+1) and D4 as its dependent. The stored
    // <v> values do not match the formulas.
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:C3\" si=\"0\">A1*2+$A$1</f><v>2</v></c>"
                             "<c r=\"C1\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c>"
                             "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>7</v></c>"
                             "<c r=\"D3\"><f t=\"shared\" ref=\"D3:D4\" si=\"1\">A3+1</f><v>4</v></c></row>"
                             "<row r=\"4\"><c r=\"D4\"><f t=\"shared\" si=\"1\"/><v>1</v></c></row></sheetData></worksheet>";
    CXlsxWorkbook wb;
    ASSERT_TRUE(wb.OpenBuffer(WithPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet))) << wb.GetErrorText().toStdString();
    // {1, 2} is B1, the master of group 0, so its formula text is lost unless it is moved to the
    // dependents.
    wb.FirstSheet().SetNumber({1, 2}, 100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
    ASSERT_TRUE(wb.SaveAs(path));
    const QJsonObject book = XlsxTest::ReadWorkbook(path);
    const QString first = book.value("sheets").toArray().first().toString();
    const struct
    {
        const char* cell;
        const char* formula;
    } cases[] = {
        {"C1", "=B1*2+$A$1"}, {"B2", "=A2*2+$A$1"}, {"B3", "=A3*2+$A$1"}, {"C3", "=B3*2+$A$1"},
        {"D4", "=A4+1"}, // another group is not touched
    };
    EXPECT_EQ(XlsxTest::Cell(book, first, "B1").value("v").toInt(), 100);
    for (const auto& c : cases)
        EXPECT_EQ(XlsxTest::Cell(book, first, c.cell).value("v").toString(), QString::fromLatin1(c.formula)) << c.cell;
}
