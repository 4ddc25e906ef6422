// "report": the visit report of what a visit read and wrote, as a PDF read back as text and the
// HTML beside it.
#include "clitcpfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// The text of a PDF as pdftotext lays it out; empty when it cannot be read.
QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString TimeArg(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

struct SSummary
{
    double min = std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::lowest();
    double sum = 0;
    int count = 0;
};

// The summary of one column of "read archive --json" records, over the cells that are numbers.
SSummary SummaryOfColumn(const QJsonArray& records, const QString& column)
{
    SSummary s;
    for (const QJsonValue& r : records) {
        bool ok = false;
        const double v = r.toObject().value(QStringLiteral("fields")).toObject().value(column).toString().toDouble(&ok);
        if (!ok)
            continue;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        s.sum += v;
        ++s.count;
    }
    return s;
}

}  // namespace

// A visit reads the archive and the settings of a device and writes a change; the report of the
// day names the device, lists the change as the confirmation did and summarises the archive the
// read stored.
TEST_F(CliOnTcp, ReportOfAVisitHoldsTheDeviceItsWrittenChangesAndTheArchiveSummary)
{
    StartSim();
    MakeDb();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
    const auto arch = cli.Run({QStringLiteral("read"), QStringLiteral("archive"), dev[1], QStringLiteral("--hours"),
                               QStringLiteral("48"), QStringLiteral("--json")});
    ASSERT_EQ(arch.exitCode, 0) << arch.err.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(arch.out.toUtf8()).object().value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 48);

    const auto read = cli.Run({QStringLiteral("read"), QStringLiteral("params"), dev[1], QStringLiteral("--json")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QJsonObject doc = QJsonDocument::fromJson(read.out.toUtf8()).object();
    SetJsonField(doc, QStringLiteral("loop"), 3, 3);  // "НИЖЕ"
    const QString file = WriteFile(QStringLiteral("change.json"), QJsonDocument(doc).toJson());
    const auto written = cli.Run(
        {QStringLiteral("write"), QStringLiteral("params"), dev[1], QStringLiteral("--from"), file, QStringLiteral("--yes")});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    const QString change = written.out.trimmed().split(u'\n').front();
    ASSERT_TRUE(change.endsWith(QStringLiteral(" → НИЖЕ"))) << change.toStdString();

    const QString pdf = cli.FilePath(QStringLiteral("visit.pdf"));
    const auto report = cli.Run({QStringLiteral("report"), dev[1], QStringLiteral("--from"), TimeArg(start),
                                 QStringLiteral("--to"), TimeArg(QDateTime::currentDateTime().addSecs(120)),
                                 QStringLiteral("--out"), pdf});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    const QString html = cli.FilePath(QStringLiteral("visit.html"));
    EXPECT_EQ(report.out.trimmed().split(u'\n'), (QStringList{pdf, html}));

    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read " << pdf.toStdString();
    // pdftotext keeps the words of a line but may widen the blanks between them.
    const QString flat = QString(text).replace(QRegularExpression(QStringLiteral("[ \\n]+")), QStringLiteral(" "));
    for (const QString& expected : {QStringLiteral("Отчёт о посещении"), QStringLiteral("Котельная"),
                                    QStringLiteral("Сеть TCP"), QStringLiteral("RZK-04M-03 № TCP001"),
                                    QStringLiteral("Сетевой адрес 1"), QStringLiteral("Набор настроек: записан"),
                                    change, QStringLiteral("Архив за 7 суток"), QStringLiteral("часов: 48")})
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    // The row of T1 (its unit written with the Cyrillic letter, as every column title has it):
    // its minimum, mean and maximum over the hours the read delivered.
    const SSummary t1 = SummaryOfColumn(records, QStringLiteral("T1, °С"));
    ASSERT_GT(t1.count, 0);
    const QRegularExpression row(QStringLiteral("T1, °С +(-?[0-9.]+) +(-?[0-9.]+) +(-?[0-9.]+) +([0-9]+)"));
    const auto m = row.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), t1.min, 0.051);
    EXPECT_NEAR(m.captured(2).toDouble(), t1.sum / t1.count, 0.051);
    EXPECT_NEAR(m.captured(3).toDouble(), t1.max, 0.051);
    EXPECT_EQ(m.captured(4).toInt(), t1.count);

    // The HTML holds the same text and its chart inside it.
    QFile htmlFile(html);
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    const QString htmlText = QString::fromUtf8(htmlFile.readAll());
    EXPECT_TRUE(htmlText.contains(change.toHtmlEscaped())) << htmlText.left(4000).toStdString();
    EXPECT_TRUE(htmlText.contains(QStringLiteral("src=\"data:image/png;base64,")));

    // A visit that ended before the write shows the set read before it and no change.
    const auto earlier = cli.Run({QStringLiteral("report"), dev[1], QStringLiteral("--from"),
                                  TimeArg(start.addDays(-1)), QStringLiteral("--to"), TimeArg(start.addSecs(-3600)),
                                  QStringLiteral("--out"), cli.FilePath(QStringLiteral("before.pdf"))});
    ASSERT_EQ(earlier.exitCode, 0) << earlier.err.toStdString();
    const QString before = PdfText(cli.FilePath(QStringLiteral("before.pdf")));
    EXPECT_TRUE(before.contains(QStringLiteral("Настройки прибора не считаны."))) << before.toStdString();
    EXPECT_FALSE(before.contains(QStringLiteral("НИЖЕ"))) << before.toStdString();
}

// The report of an object has every device of it, those without stored data saying so.
TEST_F(CliOnTcp, ReportOfAnObjectHasEveryDevice)
{
    StartSim();
    MakeDb();
    ASSERT_EQ(cli.Run({QStringLiteral("read"), QStringLiteral("archive"), dev[3], QStringLiteral("--hours"),
                       QStringLiteral("6")}).exitCode, 0);
    const QString pdf = cli.FilePath(QStringLiteral("object.pdf"));
    const auto report = cli.Run({QStringLiteral("report"), QStringLiteral("--object"), obj, QStringLiteral("--out"), pdf});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    const QString text = PdfText(pdf);
    for (int m = 1; m <= 7; ++m)
        EXPECT_TRUE(text.contains(QStringLiteral("TCP00%1").arg(m))) << m << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Архив прибора не считан."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("часов: 6"))) << text.toStdString();
}

// Wrong command lines and files that cannot be written fail with the reason and leave no file.
TEST_F(CliOnTcp, ReportRefusesBadArgumentsAndUnwritableFiles)
{
    StartSim();
    MakeDb();
    const QString out = cli.FilePath(QStringLiteral("r.pdf"));
    const QString missingDir = cli.FilePath(QStringLiteral("no/such/folder/r.pdf"));
    const struct
    {
        QStringList args;
        QString reason;
    } cases[] = {
        {{QStringLiteral("report"), dev[1]}, QStringLiteral("--out FILE.pdf")},
        {{QStringLiteral("report"), dev[1], QStringLiteral("--out"), cli.FilePath(QStringLiteral("r.txt"))}, QStringLiteral("--out FILE.pdf")},
        {{QStringLiteral("report"), QStringLiteral("--out"), out}, QStringLiteral("either one device id or --object")},
        {{QStringLiteral("report"), dev[1], QStringLiteral("--object"), obj, QStringLiteral("--out"), out}, QStringLiteral("either one device id or --object")},
        {{QStringLiteral("report"), dev[1], QStringLiteral("--from"), QStringLiteral("yesterday"), QStringLiteral("--out"), out}, QStringLiteral("--from needs")},
        {{QStringLiteral("report"), dev[1], QStringLiteral("--from"), QStringLiteral("2030-01-02 10:00"), QStringLiteral("--to"), QStringLiteral("2030-01-01 10:00"), QStringLiteral("--out"), out}, QStringLiteral("--to lies before --from")},
        {{QStringLiteral("report"), QStringLiteral("999"), QStringLiteral("--out"), out}, QStringLiteral("Прибор 999 не найден")},
        {{QStringLiteral("report"), QStringLiteral("--object"), QStringLiteral("999"), QStringLiteral("--out"), out}, QStringLiteral("У объекта 999 нет приборов.")},
        {{QStringLiteral("report"), dev[1], QStringLiteral("--out"), missingDir}, QStringLiteral("Не удалось записать файл")},
    };
    for (const auto& c : cases) {
        const auto r = cli.Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.reason)) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(cli.FilePath(QString())).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.html")}, QDir::Files).isEmpty());
}
