/*
 * Tests the export support code: parsing and loading the per-model report list, mapping family
 * names to model types, the texts for failed file operations, replacing output files whole,
 * proposing output names and extensions, and the parameter dialog model that reads and writes
 * QSettings. Each test works in its own QTemporaryDir. The dialog tests share one layout: a
 * template folder with a list, an output folder and an INI settings file, so the settings they
 * store never touch the user's own. Results are checked through return values and through what
 * ends up on disk or in the settings.
 */
#include "export/exportparam.h"
#include "export/fileio.h"
#include "export/reportlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Opening WriteOnly truncates any older content. A failed ASSERT here returns only from this
// helper, not from the calling test. The QFile closes when it goes out of scope, so the bytes are
// on disk before the caller reads them.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Mixes every line form the parser must cope with: a ';' comment, a '#'-commented entry, padding
// around fields, a four-field line, an empty field, a lower-case family with a sub-folder, a
// dotted extension, a sixth field, a family that maps to no type, a blank line, a bare LF ending
// and a last line with no ending at all.
const QString kList = QStringLiteral(
    "; список отчётов\r\n"
    "# RZK-04M | skipped | xlsx | xlsx | закомментирован\r\n"
    "  RZK-04M | rzk04 | xlsx | xlsx | Суточный отчёт  \r\n"
    "RZK-04M|four|xlsx|xlsx\r\n"
    "RZK-04M|empty||xlsx|пустое поле\r\n"
    "rzk-05m-32 | sub/rzk05 | .xltx | xlsm | Отчёт 05-32 | лишнее поле\r\n"
    "RZK-99M | other | xlsx | xlsx | чужая модель\r\n"
    "\r\n"
    "RZK-04M | rzk04b | xlsm | xls | Второй отчёт\n"
    "RZK-04M-36|r36|xlsx|xlsx|Отчёт 04M-36");

} // namespace

TEST(ReportList, ParsesReportLinesPerModelInFileOrder)
{
    const CExportTemplateList list = ParseTemplateList(kList);
    const auto& t1 = list.ForType(1);
    // Only the padded line and the LF-ended line count for type 1. The '#' line, the four-field
    // line and the line with an empty field are all dropped, so the count is 2, not 5. The two
    // kept entries stay in file order.
    ASSERT_EQ(t1.size(), 2U);
    EXPECT_EQ(t1[0].name_tmpl, QStringLiteral("rzk04"));
    // The trailing spaces after the report name are trimmed away.
    EXPECT_EQ(t1[0].name_report, QStringLiteral("Суточный отчёт"));
    EXPECT_EQ(t1[1].name_tmpl, QStringLiteral("rzk04b"));
    // A lower-case family name selects its model.
    ASSERT_EQ(list.ForType(4).size(), 1U);
    // The template extension is kept as written, dot included. The sixth field does not replace
    // the report name.
    EXPECT_EQ(list.ForType(4)[0].ext_tmpl, QStringLiteral(".xltx"));
    EXPECT_EQ(list.ForType(4)[0].name_report, QStringLiteral("Отчёт 05-32"));
    // Type 7 comes from the last line, which has no line ending and is still read.
    EXPECT_EQ(list.ForType(7).size(), 1U);
    // Also covers 0 and -1: an out-of-range type yields an empty list rather than failing, and the
    // RZK-99M line lands in no type.
    for (int t : {0, 2, 3, 5, 6, 8, -1})
        EXPECT_TRUE(list.ForType(t).empty()) << t;
}

TEST(ReportList, FamilyNamesSelectModelTypesWithoutCase)
{
    const char* names[] = {"RZK-04M", "RZK-05M", "RZK-04M-32", "RZK-05M-32", "RZK-17M-32", "RZK-04P", "RZK-04M-36"};
    for (int i = 0; i < 7; ++i) {
        // The table order gives the types: index i maps to type i + 1, so "RZK-04P" is 6 and
        // "RZK-04M-36" is 7.
        EXPECT_EQ(ExportFamilyToDevType(QString::fromLatin1(names[i])), i + 1);
        EXPECT_EQ(ExportFamilyToDevType(QString::fromLatin1(names[i]).toLower()), i + 1);
    }
    // The whole name must match: a known prefix with another suffix gives 0, as does an empty
    // name.
    EXPECT_EQ(ExportFamilyToDevType(QStringLiteral("RZK-04M-03")), 0);
    EXPECT_EQ(ExportFamilyToDevType(QString()), 0);
}

// Every encoding a list may come in reads the same reports.
TEST(ReportList, ReadsEveryEncodingOfTheFile)
{
    // The text holds Cyrillic letters, 'Ё' and '№', so each encoding below gives different bytes.
    const QString text = QStringLiteral("RZK-04M|rzk04|xlsx|xlsx|Суточный отчёт\r\nRZK-04P|p|xlsx|xlsx|Ёлка №1\r\n");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // UTF-16LE bytes with the FF FE byte-order mark in front.
    const QByteArray utf16Bytes = QByteArray("\xFF\xFE") + QByteArray(utf16(text));
    // Windows-1251 bytes of the same text, written out by hand.
    QByteArray cp1251;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII passes through. The Cyrillic block U+0410..U+044F maps to 0xC0 onwards, and 'Ё',
        // 'ё' and '№' get their own bytes. Any other character would be dropped, but the text has
        // none.
        if (u < 0x80)
            cp1251 += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            cp1251 += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            cp1251 += char(0xA8);
        else if (u == 0x0451)
            cp1251 += char(0xB8);
        else if (u == 0x2116)
            cp1251 += char(0xB9);
    }
    // UTF-16LE with a mark, UTF-8 with a mark, UTF-8 without one, and Windows-1251. The loader
    // must tell these apart from the bytes alone.
    const QByteArray encodings[] = {utf16Bytes, "\xEF\xBB\xBF" + text.toUtf8(), text.toUtf8(), cp1251};
    for (const QByteArray& bytes : encodings) {
        // A fresh folder for each encoding, so one pass's list.txt cannot be read by the next.
        QTemporaryDir dir;
        WriteFile(QDir(dir.path()).filePath(QStringLiteral("list.txt")), bytes);
        // LoadTemplateList takes the folder and reads the list.txt inside it.
        const CExportTemplateList list = LoadTemplateList(dir.path());
        ASSERT_EQ(list.ForType(1).size(), 1U);
        EXPECT_EQ(list.ForType(1)[0].name_report, QStringLiteral("Суточный отчёт"));
        ASSERT_EQ(list.ForType(6).size(), 1U);
        EXPECT_EQ(list.ForType(6)[0].name_report, QStringLiteral("Ёлка №1"));
    }
}

TEST(ReportList, MissingOrUnreadableListIsEmpty)
{
    QTemporaryDir dir;
    // Three empty results: a folder with no list, an empty path, and a folder named list.txt.
    EXPECT_TRUE(LoadTemplateList(dir.path()).IsEmpty());
    EXPECT_TRUE(LoadTemplateList(QString()).IsEmpty());
    QDir(dir.path()).mkdir(QStringLiteral("list.txt")); // a folder of that name
    EXPECT_TRUE(LoadTemplateList(dir.path()).IsEmpty());
    // A FIFO of that name is not read: reading would wait for a writer for ever.
    QTemporaryDir fifoDir;
    // The path goes through QFile::encodeName because mkfifo takes a local 8-bit path. Mode 0600
    // is enough for the loader to see the FIFO.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(fifoDir.path()).filePath(QStringLiteral("list.txt"))).constData(), 0600), 0);
    EXPECT_TRUE(LoadTemplateList(fifoDir.path()).IsEmpty());
}

// The common reasons of a failed file operation read in Russian; anything else keeps its
// number so it can be looked up.
TEST(ExportFile, SystemErrorTexts)
{
    // EPERM shares the EACCES text, EDQUOT shares ENOSPC, and ETXTBSY shares EBUSY. EXDEV stands
    // for a code with no text of its own, so its row expects its raw number and assumes EXDEV is
    // 18 on the platform.
    const struct
    {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "файл или папка не найдены"},       {EACCES, "доступ запрещён"},
        {EPERM, "доступ запрещён"},                   {ENOSPC, "недостаточно места на диске"},
        {EDQUOT, "недостаточно места на диске"},      {EROFS, "диск доступен только для чтения"},
        {EBUSY, "файл занят другой программой"},      {ETXTBSY, "файл занят другой программой"},
        {EISDIR, "указана папка, а не файл"},         {ENAMETOOLONG, "слишком длинное имя файла"},
        {EXDEV, "системная ошибка 18"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFile::SystemErrorText(c.err), QString::fromUtf8(c.text)) << c.err;
}

// Writing replaces the file only when everything is written and leaves no temporary file;
// the saved file gets the usual permissions, not the temporary file's private ones.
TEST(ExportFile, WriteReplacesWholeFiles)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("out.xlsx"));
    // A file already exists under the target name, so the write must replace it.
    WriteFile(path, "older");
    QString reason;
    ASSERT_TRUE(ExportFile::WriteFileReplacing(path, "new content", &reason)) << reason.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new content"));
    // Listing hidden files too shows that no temporary file is left beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xlsx")});
    // umask has no read-only form, so it is set to 0 to read the old mask and then put straight
    // back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The expected mode follows the process mask: with a mask of 022 this is 0666 & ~022 = 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // A missing parent folder fails, and the reason is the ENOENT text.
    EXPECT_FALSE(ExportFile::WriteFileReplacing(QDir(dir.path()).filePath(QStringLiteral("none/out.xlsx")), "x", &reason));
    EXPECT_EQ(reason, QStringLiteral("файл или папка не найдены"));
    // When the target is a folder, the write fails. The folder survives and no stray temporary
    // file is left in it.
    EXPECT_FALSE(ExportFile::WriteFileReplacing(dir.path(), "x", &reason)); // a folder of that name
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xlsx")});
}

TEST(ReportList, TemplateFileNameAddsTheDotOnlyWhenMissing)
{
    // A dot is added only when the extension lacks one, and a sub-folder in the name is kept.
    EXPECT_EQ(TemplateFileName({"rzk04", "xlsx", "xlsx", "r"}), QStringLiteral("rzk04.xlsx"));
    EXPECT_EQ(TemplateFileName({"sub/rzk05", ".xltx", "xlsx", "r"}), QStringLiteral("sub/rzk05.xltx"));
}

TEST(ExportParam, ProposedNameAndExtension)
{
    // Each space becomes one underscore, and the date follows in ISO form after an underscore.
    const QString proposed = ProposeExportFileName(QStringLiteral("/out"), QStringLiteral("Котельная 1"), QDate(2025, 3, 1));
    EXPECT_EQ(proposed, QStringLiteral("/out/Котельная_1_2025-03-01"));
    // A trailing slash on the folder gives no double slash. Two spaces give two underscores.
    EXPECT_EQ(ProposeExportFileName(QStringLiteral("/out/"), QStringLiteral("a b  c"), QDate(2025, 12, 31)), QStringLiteral("/out/a_b__c_2025-12-31"));
    // With no folder, the bare name is returned.
    EXPECT_EQ(ProposeExportFileName(QString(), QStringLiteral("К"), QDate(2025, 3, 1)), QStringLiteral("К_2025-03-01"));
    // What follows the last dot is replaced only in some cases: ".b" and ".xlsx" are replaced,
    // while ".1_2025-03-01" and "._Мира_5_2025-03-01" stay. An empty extension gives xlsx. Dots in
    // folder names, with either slash, are never touched.
    const struct
    {
        const char* name;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"/out/Котельная_1_2025-03-01", "xlsx", "/out/Котельная_1_2025-03-01.xlsx"},
        {"/out/Котельная_1_2025-03-01.xlsx", "xlsm", "/out/Котельная_1_2025-03-01.xlsm"},
        {"/out/a.b", ".xlsx", "/out/a.xlsx"},
        {"/out/a", "", "/out/a.xlsx"},
        {"/out.d/name", "xlsx", "/out.d/name.xlsx"},
        {"C:\\out.d\\name", "xlsx", "C:\\out.d\\name.xlsx"},
        // A dot inside a device name is no extension: the name and the date stay whole.
        {"/out/ул._Мира_5_2025-03-01", "xlsx", "/out/ул._Мира_5_2025-03-01.xlsx"},
        {"/out/ул._Мира_5_2025-03-01.xlsx", "xlsm", "/out/ул._Мира_5_2025-03-01.xlsm"},
        {"/out/Т.1_2025-03-01", "xlsx", "/out/Т.1_2025-03-01.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyOutputExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(ExportParam, OpenFileErrorText)
{
    // The path is quoted on its own line after the message.
    EXPECT_EQ(OpenFileErrorText(QStringLiteral("/out/a.xlsx")), QStringLiteral("Ошибка открытия файла :\n\"/out/a.xlsx\""));
}

TEST(ExportParam, ReportIndexClamping)
{
    // With no reports the result is -1. An index past the end goes to count - 1 (5 with 3 reports
    // gives 2), and a negative index goes to 0.
    EXPECT_EQ(ClampReportIndex(0, 0), -1);
    EXPECT_EQ(ClampReportIndex(5, 0), -1);
    EXPECT_EQ(ClampReportIndex(5, 3), 2);
    EXPECT_EQ(ClampReportIndex(1, 3), 1);
    EXPECT_EQ(ClampReportIndex(-4, 3), 0);
}

TEST(ExportParam, DeletesOnlyARegularFileOfTheOutputName)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("old.xlsx"));
    WriteFile(file, "old");
    QString error;
    EXPECT_TRUE(DeleteExistingOutput(file, &error));
    EXPECT_FALSE(QFile::exists(file));
    // A missing file counts as success.
    EXPECT_TRUE(DeleteExistingOutput(file, &error)); // nothing there
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("folder.xlsx"));
    QDir().mkdir(folder);
    // A folder under the output name is left alone and still reports success.
    EXPECT_TRUE(DeleteExistingOutput(folder, &error));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

namespace {

// A dialog model over a settings file of the test's own and a template folder with a list.
struct DialogFixture
{
    QTemporaryDir dir;
    QString tmpl;
    QString out;
    // Declared after dir, so it is destroyed first and QSettings flushes into the folder before
    // the folder is removed.
    std::unique_ptr<QSettings> settings;

    DialogFixture()
    {
        tmpl = QDir(dir.path()).filePath(QStringLiteral("tmpl"));
        out = QDir(dir.path()).filePath(QStringLiteral("out"));
        QDir().mkpath(tmpl);
        QDir().mkpath(out);
        // Type 1 gets two reports, "a" (xlsx to xlsx) and "b" (.xltm to xlsm); type 2 gets "c".
        WriteFile(QDir(tmpl).filePath(QStringLiteral("list.txt")),
                  "RZK-04M|a|xlsx|xlsx|A\r\nRZK-04M|b|.xltm|xlsm|B\r\nRZK-05M|c|xlsx|xlsx|C\r\n");
        // An INI file inside the temporary folder keeps these tests off the user's real settings.
        settings = std::make_unique<QSettings>(QDir(dir.path()).filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        settings->setValue(QStringLiteral("Options/DirTmpl"), tmpl);
        settings->setValue(QStringLiteral("Options/DirOut"), out);
    }
};

} // namespace

TEST(ExportParam, DialogSelectsLastReportAndResolvesPaths)
{
    DialogFixture f;
    f.settings->setValue(QStringLiteral("ParamExp/NumLastReport"), 7);
    f.settings->setValue(QStringLiteral("ParamExp/OpenAfterSave"), 1);
    // Arguments are the settings, device type 1, the template folder and a proposed name without
    // folder or extension.
    CExportParamModel dlg(*f.settings, 1, f.tmpl, QStringLiteral("Котельная_1_2025-03-01"));
    ASSERT_EQ(dlg.Reports().size(), 2U);
    // The stored index 7 is clamped to the last of the two reports. That report's output
    // extension, xlsm, is then added to the name.
    EXPECT_EQ(dlg.SelectedReport(), 1); // index 7 is too high: the last entry
    EXPECT_EQ(dlg.FileName(), QStringLiteral("Котельная_1_2025-03-01.xlsm"));
    EXPECT_TRUE(dlg.OpenAfterSave());
    // Choosing another report switches the name's extension to that report's output extension.
    dlg.SelectReport(0);
    EXPECT_EQ(dlg.FileName(), QStringLiteral("Котельная_1_2025-03-01.xlsx"));
    dlg.SetOpenAfterSave(false);

    const auto req = dlg.Accept();
    ASSERT_TRUE(req.has_value());
    // The template path is the template folder joined with TemplateFileName of the chosen report.
    EXPECT_EQ(req->templatePath, QDir(f.tmpl).filePath(QStringLiteral("a.xlsx")));
    // A bare name goes into the existing output folder.
    EXPECT_EQ(req->outputPath, QDir(f.out).filePath(QStringLiteral("Котельная_1_2025-03-01.xlsx")));
    EXPECT_FALSE(req->openAfterSave);
    // Accept writes the chosen index and the flag back to the settings.
    EXPECT_EQ(f.settings->value(QStringLiteral("ParamExp/NumLastReport")).toInt(), 0);
    EXPECT_EQ(f.settings->value(QStringLiteral("ParamExp/OpenAfterSave")).toInt(), 0);
}

TEST(ExportParam, DialogKeepsFoldersByTheRules)
{
    DialogFixture f;
    const QString other = QDir(f.dir.path()).filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // The proposed name carries its own folder, which is an existing folder other than DirOut.
    CExportParamModel dlg(*f.settings, 1, f.tmpl, QDir(other).filePath(QStringLiteral("r")));
    dlg.SelectReport(1);
    auto req = dlg.Accept();
    ASSERT_TRUE(req.has_value());
    EXPECT_EQ(req->templatePath, QDir(f.tmpl).filePath(QStringLiteral("b.xltm")));
    EXPECT_EQ(req->outputPath, QDir(other).filePath(QStringLiteral("r.xlsm")));
    // Accepting into an existing folder stores that folder as DirOut.
    EXPECT_EQ(f.settings->value(QStringLiteral("Options/DirOut")).toString(), other);

    // A folder that does not exist is never kept as the output folder.
    dlg.SetFileName(QDir(f.dir.path()).filePath(QStringLiteral("missing/r.xlsx")));
    // The request is still produced; only the stored output folder is left unchanged.
    req = dlg.Accept();
    ASSERT_TRUE(req.has_value());
    EXPECT_EQ(f.settings->value(QStringLiteral("Options/DirOut")).toString(), other);
    EXPECT_EQ(f.settings->value(QStringLiteral("Options/DirTmpl")).toString(), f.tmpl);

    // Another template folder without a list: no reports, nothing to write, folder not stored.
    dlg.SetTemplateDir(other);
    // With no list there is nothing to select, and the name falls back to the xlsx extension.
    EXPECT_EQ(dlg.SelectedReport(), -1);
    EXPECT_TRUE(dlg.FileName().endsWith(QStringLiteral(".xlsx")));
    EXPECT_FALSE(dlg.Accept().has_value());
    EXPECT_EQ(f.settings->value(QStringLiteral("Options/DirTmpl")).toString(), f.tmpl);

    // Back to a folder with a list: chosen and stored.
    const QString copy = QDir(f.dir.path()).filePath(QStringLiteral("tmpl2"));
    QDir().mkpath(copy);
    QFile::copy(QDir(f.tmpl).filePath(QStringLiteral("list.txt")), QDir(copy).filePath(QStringLiteral("list.txt")));
    dlg.SetTemplateDir(copy);
    // Selection comes back to the first report of the new list.
    EXPECT_EQ(dlg.SelectedReport(), 0);
    ASSERT_TRUE(dlg.Accept().has_value());
    EXPECT_EQ(f.settings->value(QStringLiteral("Options/DirTmpl")).toString(), copy);
}
