// Templates as other programs write them: parts in other encodings, stored results of
// formulas, passwords, oversized trees, names that are not regular files.
#include "export/excel2010.h"
#include "export/xlsxpackage.h"
#include "export/xlsxworkbook.h"
#include "xlsxtesttools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using XlsxTest::Cell;

namespace {

const QString kSheet = QStringLiteral("Котельная 1");

// Opens a template, renames its sheet, writes two rows under "_TIME_STAMP_" and saves.
QString FillAndSave(const QString& templ, const QString& out, QString* error)
{
    CExcel2010 xl;
    xl.Start();
    if (!xl.OpenTemplate(templ) || !xl.SetSheetName(kSheet)) {
        *error = xl.GetErrorText();
        return {};
    }
    const CExcelCell ts = xl.FindNamedCell(QStringLiteral("_TIME_STAMP_"));
    const CExcelCell t1 = xl.FindNamedCell(QStringLiteral("_RZCP_T1_AV_"));
    xl.CopyFormatDown(ts, 1);
    for (int k = 0; k < 2; ++k) {
        xl.WriteCell(ts, k, QStringLiteral("01.03.25 1%1:00").arg(k));
        xl.WriteCell(t1, k, 20.5 + k);
    }
    if (!xl.SaveAs(out)) {
        *error = xl.GetErrorText();
        return {};
    }
    return out;
}

QString Recode(const QString& dir, const QString& templ, const QStringList& parts)
{
    const QString path = QDir(dir).filePath(QStringLiteral("recoded.xlsx"));
    const QByteArray res = XlsxTest::RunFixtureScript(QStringLiteral("recode_parts.py"), QStringList{XlsxTest::Template(templ), path} + parts);
    EXPECT_FALSE(res.startsWith("ERROR:")) << res.constData();
    return path;
}

} // namespace

// Parts in UTF-16 or an 8-bit code page are read and written back as UTF-8 under a UTF-8
// declaration: every reader takes the result.
TEST(XlsxParts, PartsInOtherEncodingsAreWrittenAsUtf8)
{
    const struct
    {
        const char* what;
        QStringList parts;
    } cases[] = {
        {"sheet UTF-16LE", {"xl/worksheets/sheet1.xml=utf-16-le"}},
        {"workbook UTF-16BE", {"xl/workbook.xml=utf-16-be"}},
        {"workbook windows-1251", {"xl/workbook.xml=cp1251"}},
        {"styles and relations ISO-8859-1", {"xl/styles.xml=iso-8859-1", "xl/_rels/workbook.xml.rels=iso-8859-1"}},
        {"other sheet UTF-16LE", {"xl/worksheets/sheet2.xml=utf-16-le", "[Content_Types].xml=utf-16-be"}},
        {"UTF-16 declared over 8-bit bytes", {"xl/worksheets/sheet1.xml=utf-8:UTF-16"}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString templ = Recode(dir.path(), QStringLiteral("rzk04.xlsx"), c.parts);
        QString error;
        const QString out = FillAndSave(templ, dir.filePath(QStringLiteral("out.xlsx")), &error);
        ASSERT_FALSE(out.isEmpty()) << c.what << ": " << error.toStdString();
        const QJsonObject book = XlsxTest::ReadWorkbook(out, 1, 6);
        EXPECT_EQ(book.value("not_utf8").toArray(), QJsonArray()) << c.what;
        EXPECT_EQ(book.value("sheets").toArray(), (QJsonArray{kSheet, QStringLiteral("Итоги")})) << c.what;
        EXPECT_EQ(Cell(book, kSheet, "A6").value("v").toString(), QStringLiteral("01.03.25 11:00")) << c.what;
        EXPECT_DOUBLE_EQ(Cell(book, kSheet, "T5").value("v").toDouble(), 20.5) << c.what;
        EXPECT_EQ(Cell(book, kSheet, "A1").value("v").toString(), QStringLiteral("Часовой архив")) << c.what;
        EXPECT_EQ(Cell(book, "Итоги", "B1").value("v").toString(), QStringLiteral("='Котельная 1'!A5")) << c.what;
    }
}

TEST(XlsxParts, UnknownEncodingIsNamedInTheError)
{
    QTemporaryDir dir;
    const QString templ = Recode(dir.path(), QStringLiteral("rzk04.xlsx"), {QStringLiteral("xl/styles.xml=iso-8859-1:x-no-such-code")});
    CXlsxWorkbook wb;
    EXPECT_FALSE(wb.Open(templ));
    EXPECT_TRUE(wb.GetErrorText().contains(QStringLiteral("x-no-such-code"))) << wb.GetErrorText().toStdString();
    EXPECT_TRUE(wb.GetErrorText().contains(QStringLiteral("xl/styles.xml"))) << wb.GetErrorText().toStdString();
}

// Results an application stored in formula cells are dropped on every sheet, so a reader
// that does not recalculate on load still shows no stale figures, and the workbook asks
// for a full recalculation.
TEST(XlsxParts, StoredFormulaResultsAreDropped)
{
    QTemporaryDir dir;
    QString error;
    const QJsonObject before = XlsxTest::ReadWorkbook(XlsxTest::Template(QStringLiteral("stale.xlsx")), 1, 3);
    ASSERT_EQ(before.value("stored_results").toArray().size(), 3); // the fixture has them
    const QString out = FillAndSave(XlsxTest::Template(QStringLiteral("stale.xlsx")), dir.filePath(QStringLiteral("out.xlsx")), &error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    const QJsonObject book = XlsxTest::ReadWorkbook(out, 1, 3);
    EXPECT_EQ(book.value("stored_results").toArray(), QJsonArray());
    EXPECT_TRUE(book.value("workbook").toString().contains(QStringLiteral("fullCalcOnLoad=\"1\"")));
    EXPECT_EQ(Cell(book, kSheet, "B2").value("v").toString(), QStringLiteral("=COUNTA('Котельная 1'!$A$5:$A$4000)"));
    EXPECT_EQ(Cell(book, "Итоги", "B3").value("v").toString(), QStringLiteral("=SUM('Котельная 1:Итоги'!B2)"));
}

// A part of millions of tiny elements is refused before its tree is built, with a text
// that says why; the bound lies far above real sheets (see HugeSheetIsFilledAndSaved).
TEST(XlsxParts, PartWithTooManyElementsIsRefused)
{
    CXlsxPackage pkg;
    QFile f(XlsxTest::Template(QStringLiteral("rzk04.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(pkg.LoadBuffer(f.readAll()));
    QByteArray tiny;
    tiny.reserve(4 * 4'100'000 + 200);
    tiny += "<worksheet><sheetData/>";
    for (int i = 0; i < 4'100'000; ++i)
        tiny += "<a/>";
    tiny += "</worksheet>";
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/workbook.xml"}) {
        CXlsxPackage copy = pkg;
        copy.SetPart(QString::fromLatin1(part), tiny);
        CXlsxWorkbook wb;
        EXPECT_FALSE(wb.OpenBuffer(copy.SaveToBuffer())) << part;
        EXPECT_TRUE(wb.GetErrorText().contains(QStringLiteral("слишком велик для обработки"))) << part << wb.GetErrorText().toStdString();
    }
}

// A password-protected workbook is a compound file with an encrypted package; it gets its
// own message, not the one for the old format. (The compound file is written here: the
// test needs only its directory, where the stream names stand.)
TEST(XlsxParts, EncryptedWorkbookHasItsOwnMessage)
{
    QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1");
    ole.resize(512, '\0');
    for (const char16_t* name : {u"Root Entry", u"EncryptionInfo", u"EncryptedPackage"}) {
        QByteArray entry(128, '\0');
        const QString n = QString::fromUtf16(name);
        for (int i = 0; i < n.size(); ++i) {
            entry[2 * i] = char(n[i].unicode() & 0xFF);
            entry[2 * i + 1] = char(n[i].unicode() >> 8);
        }
        entry[64] = char(2 * (n.size() + 1));
        ole += entry;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ole);
    f.close();
    CExcel2010 xl;
    xl.Start();
    EXPECT_FALSE(xl.OpenTemplate(path));
    EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_OPEN);
    EXPECT_TRUE(xl.GetErrorText().contains(QStringLiteral("паролем"))) << xl.GetErrorText().toStdString();
    EXPECT_FALSE(xl.GetErrorText().contains(QStringLiteral(".xls)"))) << xl.GetErrorText().toStdString();
}

// Only regular files are templates: a FIFO would block the read for good, a folder or a
// missing file gives the reason in Russian.
TEST(XlsxParts, TemplateThatIsNotARegularFileIsRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.xlsx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.xlsx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct
    {
        QString path;
        const char* reason;
    } cases[] = {
        {fifo, "это не обычный файл"},
        {folder, "указана папка, а не файл"},
        {dir.filePath(QStringLiteral("missing.xlsx")), "файл или папка не найдены"},
        {dir.filePath(QStringLiteral("missing/t.xlsx")), "файл или папка не найдены"},
    };
    for (const auto& c : cases) {
        CExcel2010 xl;
        xl.Start();
        EXPECT_FALSE(xl.OpenTemplate(c.path));
        EXPECT_EQ(xl.GetErrorCode(), CExcel2010::ERR_OPEN);
        EXPECT_EQ(xl.GetErrorText(), QStringLiteral("Не удалось открыть файл шаблона \"%1\": %2.").arg(c.path, QString::fromUtf8(c.reason)));
    }
}

// The fuzz target's seeds are stored without compression, so mutations reach the XML
// readers instead of failing the inflater; each seed opens and saves.
TEST(XlsxParts, FuzzSeedsAreStoredWorkbooks)
{
    const QDir seeds(QStringLiteral(DKS_XLSX_SEEDS));
    const QStringList files = seeds.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile f(seeds.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Every local header names method 0 (stored).
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4))
            EXPECT_EQ(bytes.mid(at + 8, 2), QByteArray(2, '\0')) << name.toStdString() << " at " << at;
        CXlsxWorkbook wb;
        ASSERT_TRUE(wb.OpenBuffer(bytes)) << name.toStdString() << ": " << wb.GetErrorText().toStdString();
        EXPECT_TRUE(wb.RenameFirstSheet(kSheet)) << name.toStdString();
        EXPECT_FALSE(wb.SaveToBuffer().isEmpty()) << name.toStdString();
    }
}
