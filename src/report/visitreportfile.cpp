/*
 * Turns an SVisitReport into its outputs. One is a QTextDocument with the charts as image
 * resources; the other is a self-contained HTML text with the charts as PNG data. WriteVisitReport
 * prints the document to a PDF, then writes the HTML beside it, both through QSaveFile.
 */
#include "report/visitreportfile.h"

#include "report/visitreportchart.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

namespace {

// Encodes the image as PNG bytes in memory.
QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool SaveText(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves the target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

void FillVisitDocument(const SVisitReport& report, QTextDocument& document)
{
    for (const SVisitChart& chart : report.charts)
        document.addResource(QTextDocument::ImageResource, QUrl(chart.resource), DrawVisitChart(chart));
    document.setHtml(report.html);
}

QString VisitReportHtmlFile(const SVisitReport& report)
{
    QString html = report.html;
    // Replaces src="chart-N.png" with the image as base64 PNG; each chart is drawn anew on every
    // call.
    for (const SVisitChart& chart : report.charts)
        html.replace(QStringLiteral("src=\"%1\"").arg(chart.resource),
                     QStringLiteral("src=\"data:image/png;base64,%1\"")
                         .arg(QString::fromLatin1(PngOf(DrawVisitChart(chart)).toBase64())));
    return html;
}

QString VisitReportHtmlPath(const QString& pdfPath)
{
    const QString suffix = QFileInfo(pdfPath).suffix();
    // Cuts the suffix and its dot: "a/r.pdf" gives "a/r.html", and "a/r" also gives "a/r.html".
    return pdfPath.left(pdfPath.size() - suffix.size() - (suffix.isEmpty() ? 0 : 1)) + QStringLiteral(".html");
}

bool WriteVisitReport(const SVisitReport& report, const QString& pdfPath, QString& error)
{
    // The PDF goes through a save file so that a failed write leaves no half file behind.
    QSaveFile pdf(pdfPath);
    if (!pdf.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(pdfPath, pdf.errorString());
        return false;
    }
    {
        // The writer and document live in this block, so they are gone before the commit below.
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QStringLiteral("Отчёт о посещении"));
        writer.setCreator(QStringLiteral("DKS_RZK"));
        QTextDocument document;
        FillVisitDocument(report, document);
        document.print(&writer);
    }
    if (!pdf.commit()) {
        error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(pdfPath, pdf.errorString());
        return false;
    }
    // The HTML is written only after the PDF is committed; when the HTML fails, the PDF stays.
    return SaveText(VisitReportHtmlPath(pdfPath), VisitReportHtmlFile(report).toUtf8(), error);
}
