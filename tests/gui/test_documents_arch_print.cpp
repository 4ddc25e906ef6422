// Printing the archive page: every hour it shows, page by page under a repeated header, then
// the chart on a page of its own.
#include "documents_arch_fixture.h"

#include "documents/archprint.h"
#include "documents/archtablemodel.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace archtest;

// Pages of a PDF file as its page objects count them.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST(ArchPrint, EveryShownHourThenTheChart)
{
    QTemporaryDir dir;
    int previous = 0;
    const struct
    {
        const char* what;
        int hours;
    } cases[] = {{"one hour", 1}, {"a day", 24}, {"twenty days", 480}, {"forty days", 960}};
    for (const auto& c : cases) {
        SArchPage p(1);
        p.page->resize(900, 400);  // far fewer rows in view than the page holds
        std::vector<SRec> records;
        for (int h = 0; h < c.hours; ++h)
            records.push_back({At(2025, 3, 1, 0).addSecs(3600LL * h), {{4, 100 + h}}, {}});
        p.Read(Block(3, records));
        ASSERT_EQ(p.page->TableModel()->rowCount(), c.hours) << c.what;

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(c.hours));
        printer.setOutputFileName(path);
        const int pages = PrintArchivePage(printer, *p.page, QStringLiteral("Котельная"));
        EXPECT_EQ(PdfPages(path), pages) << c.what;
        if (c.hours == 1)
            EXPECT_EQ(pages, 2) << "the table, then the chart";
        else if (c.hours == 24)
            EXPECT_EQ(pages, previous) << "a day fits one page of table";
        else
            EXPECT_GT(pages, std::max(previous, 2)) << c.what << ": every row is printed, not those in view";
        previous = pages;
    }
}

}  // namespace
