// Exporting a full hourly archive (1920 records, the capacity of the largest models)
// into a template with 20 bound columns: open, fill, save, and the fill alone. Also a
// template whose sheet is a flood of tiny elements (a few hundred kilobytes on disk):
// it must be refused quickly and without building its tree.
#include "device/rzkdataitem.h"
#include "export/excel2010.h"
#include "export/exportarchive.h"
#include "export/exportexcel.h"
#include "export/xlsxpackage.h"
#include "export/xlsxworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The templates come from the tests' independent writer (Python with openpyxl).
QString TemplatesDir()
{
    // Both statics make the script run once per process; later calls return the same path. If the
    // script fails, its error output is printed and the path is still returned.
    static QTemporaryDir dir;
    static const bool made = [] {
        // The script is found relative to this source file's directory, so the source tree must be
        // at that path when the benchmark runs.
        const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/export/fixtures/make_templates.py"));
        // Prefers /usr/bin/python3, otherwise whatever python3 the PATH gives.
        const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
        QProcess proc;
        proc.start(python, {script, dir.path()});
        // Waits up to 120 s; a timeout or a non-zero exit code counts as failure.
        const bool ok = proc.waitForFinished(120000) && proc.exitCode() == 0;
        if (!ok)
            std::fprintf(stderr, "make_templates.py failed: %s\n", proc.readAllStandardError().constData());
        return ok;
    }();
    (void)made;
    return dir.path();
}

// Records rise one hour at a time from the start. Bytes 0 to 3 hold the packed time and then the
// date, low byte first; bytes 4 to 30 hold 1 to 200, and byte 31 stays zero. For example, i = 0
// and k = 4 give 52 % 200 + 1 = 53.
CRZKDataItemArchBlock MakeArchive(unsigned count)
{
    CRZKDataItemArchBlock block;
    QDateTime t(QDate(2025, 1, 1), QTime(0, 0));
    for (unsigned i = 0; i < count; ++i, t = t.addSecs(3600)) {
        std::array<uint8_t, 32> b{};
        const _DATE_TIME_RZK packed = _DATE_TIME_RZK::FromDateTime(t);
        b[0] = uint8_t(packed.time);
        b[1] = uint8_t(packed.time >> 8);
        b[2] = uint8_t(packed.date);
        b[3] = uint8_t(packed.date >> 8);
        for (size_t k = 4; k < 31; ++k)
            b[k] = uint8_t(1 + (i * 7 + k * 13) % 200);
        CRZKDataItem item;
        item.SetBlock(BLOCK_ARCH_RZK05, b.data(), b.size());
        block.Append(item);
    }
    return block;
}

void BM_ExportFullArchive(benchmark::State& state)
{
    const CRZKDataItemArchBlock block = MakeArchive(1920);
    const QString templ = QDir(TemplatesDir()).filePath(QStringLiteral("rzk05.xlsx"));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("out.xlsx"));
    for (auto _ : state) {
        // Every iteration overwrites the same output file; a failed result skips the benchmark
        // with the export's error text.
        const SExportFileResult res = ExportArchiveWithTemplate(templ, path, {QStringLiteral("Котельная 1"), 4, &block}, nullptr);
        if (!res.Ok())
            state.SkipWithError(res.errorText.toUtf8().constData());
    }
    // Counts 1920 records per iteration as a rate over the measured time.
    state.counters["records/s"] = benchmark::Counter(1920.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportFullArchive)->Unit(benchmark::kMillisecond);

void BM_FillOnly(benchmark::State& state)
{
    const CRZKDataItemArchBlock block = MakeArchive(1920);
    const QString templ = QDir(TemplatesDir()).filePath(QStringLiteral("rzk05.xlsx"));
    for (auto _ : state) {
        // Starting the workbook object and opening the template are left out of the timing, so
        // only ExportExcel is measured.
        state.PauseTiming();
        CExcel2010 xl;
        xl.Start();
        xl.OpenTemplate(templ);
        state.ResumeTiming();
        const SExportOutcome res = ExportExcel(xl, 4, QStringLiteral("Котельная 1"), block, nullptr);
        if (!res.Ok())
            state.SkipWithError("fill failed");
    }
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

// The rzk05 template with its first sheet replaced by count empty elements.
QByteArray FloodTemplate(int count)
{
    // Returns an empty array if the template cannot be read or loaded. The sheet needs 4 bytes per
    // element plus 35 for its wrapping tags, which the extra 64 covers; at 50,000,000 elements
    // that is 200,000,000 bytes built in memory.
    QFile f(QDir(TemplatesDir()).filePath(QStringLiteral("rzk05.xlsx")));
    CXlsxPackage pkg;
    if (!f.open(QIODevice::ReadOnly) || !pkg.LoadBuffer(f.readAll()))
        return {};
    QByteArray sheet;
    sheet.reserve(qsizetype(count) * 4 + 64);
    sheet += "<worksheet><sheetData/>";
    for (int i = 0; i < count; ++i)
        sheet += "<a/>";
    sheet += "</worksheet>";
    pkg.SetPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    return pkg.SaveToBuffer();
}

long PeakRssMb()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so this gives MB. It is the peak of the whole process
    // since it started.
    return usage.ru_maxrss / 1024;
}

void BM_RefuseElementFlood(benchmark::State& state)
{
    // The flood is built once; any iteration in which the workbook opens it is reported as an
    // error.
    const QByteArray zip = FloodTemplate(50'000'000);
    for (auto _ : state) {
        CXlsxWorkbook wb;
        if (wb.OpenBuffer(zip))
            state.SkipWithError("a flood of elements was accepted");
    }
    state.counters["template_kB"] = double(zip.size()) / 1024.0;
    // Read after the loop, so the peak also includes the sheet that FloodTemplate assembled, not
    // only the refused opens.
    state.counters["peak_rss_MB"] = double(PeakRssMb());
}
BENCHMARK(BM_RefuseElementFlood)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The library supplies main here; unlike the other files, no Qt application object is created.
BENCHMARK_MAIN();
