// The archive chart: lines by model, gaps where records hold no value, axes fitted to the
// points, the cross-hair, saving the picture.
#include "documents_arch_fixture.h"

#include "documents/archchart.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace archtest;

struct SLine
{
    const char16_t* name;
    QColor colour;
};

TEST(ArchChart, LinesOfEveryModel)
{
    const std::vector<SLine> one = {{u"Tзд", QColor(0, 0, 0)},
                                    {u"T1", QColor(0, 0, 255)},
                                    {u"T2", QColor(0, 255, 0)},
                                    {u"T3", QColor(128, 128, 128)},
                                    {u"T4", QColor(255, 0, 0)}};
    const std::vector<SLine> two = {{u"TA", QColor(0, 0, 0)},      {u"T1", QColor(0, 0, 255)},
                                    {u"T2", QColor(0, 128, 0)},    {u"T3", QColor(255, 99, 71)},
                                    {u"T4", QColor(255, 165, 0)},  {u"TB", QColor(0, 0, 0)},
                                    {u"T5", QColor(0, 0, 205)},    {u"T6", QColor(255, 140, 0)},
                                    {u"Tcpu", QColor(255, 0, 255)}};
    const std::vector<SLine> cpu = {{u"Tcpu", QColor(255, 0, 255)}};
    const struct
    {
        int type;
        const std::vector<SLine>* lines;
    } cases[] = {{1, &one}, {6, &one}, {2, &two}, {3, &two}, {4, &two}, {5, &two}, {7, &cpu}};
    for (const auto& c : cases) {
        SArchPage p(c.type);
        const CArchChart& chart = *p.page->Chart();
        ASSERT_EQ(chart.SeriesCount(), static_cast<int>(c.lines->size())) << c.type;
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            const SLine& line = (*c.lines)[static_cast<size_t>(i)];
            EXPECT_EQ(chart.Series(i)->name(), QString::fromUtf16(line.name)) << c.type;
            EXPECT_EQ(chart.Series(i)->pen().color(), line.colour) << c.type << " line " << i;
            EXPECT_EQ(chart.Series(i)->pen().width(), 2) << c.type << " line " << i;
        }
        EXPECT_TRUE(chart.legend->visible());
    }
}

TEST(ArchChart, GapsCountedPerLine)
{
    const struct
    {
        const char* what;
        int type;
        int kind;
        std::vector<SRec> records;
        std::vector<int> gaps;
    } cases[] = {
        {"16-bit fault codes", 1, 3,
         {{At(2025, 3, 13, 1, 0), {{4, 2000}, {6, -8192}, {8, 100}, {10, 300}, {12, -8191}}, {}},
          {At(2025, 3, 13, 2, 0), {{4, 2000}, {6, -16384}, {8, -24576}, {10, 300}, {12, 0}}, {}}},
         {0, 2, 1, 0, 0}},
        {"byte of 0, unsigned", 3, 5,
         {{At(2025, 3, 13, 1, 0), {}, {{4, 0}, {5, 80}, {6, 80}, {7, 80}, {8, 80}, {9, 80}, {10, 80}, {11, 80}, {15, 0}}},
          {At(2025, 3, 13, 2, 0), {}, {{4, 80}, {5, 80}, {6, 0}, {7, 80}, {8, 80}, {9, 80}, {10, 80}, {11, 80}, {15, 0}}}},
         {1, 1, 0, 0, 0, 0, 0, 0, 2}},
        {"byte of 0 and the error byte, signed", 2, 4,
         {{At(2025, 3, 13, 1, 0), {}, {{4, 0}, {5, 0x80}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {15, 0xC0}}}},
         {1, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"one line", 7, 5, {{At(2025, 3, 13, 1, 0), {}, {{15, 0}}}, {At(2025, 3, 13, 2, 0), {}, {{15, 70}}}}, {1}},
    };
    for (const auto& c : cases) {
        SArchPage p(c.type);
        p.Read(Block(c.kind, c.records));
        const CArchChart& chart = *p.page->Chart();
        ASSERT_EQ(chart.SeriesCount(), static_cast<int>(c.gaps.size())) << c.what;
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            EXPECT_EQ(chart.Series(i)->dataCount(), static_cast<int>(c.records.size())) << c.what << " line " << i;
            EXPECT_EQ(chart.GapCount(i), c.gaps[static_cast<size_t>(i)]) << c.what << " line " << i;
        }
    }
}

TEST(ArchChart, AxesFitThePointsWithOneReplot)
{
    SArchPage p(3);
    CArchChart& chart = *p.page->Chart();
    EXPECT_EQ(chart.yAxis->range(), QCPRange(-20, 80));
    EXPECT_EQ(chart.axisRect()->backgroundBrush().color(), QColor(255, 255, 224));

    int replots = 0;
    QObject::connect(&chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    // Kind 5 bytes are u - 64: the lowest point is TA 16, the highest T1 41.
    p.Read(Block(5, {{At(2025, 3, 13, 8, 0), {}, {{4, 80}, {6, 105}}},
                     {At(2025, 3, 13, 6, 0), {}, {{4, 90}, {6, 100}}},
                     {At(2025, 3, 13, 7, 30), {}, {{4, 85}}}}));
    EXPECT_EQ(replots, 1);
    EXPECT_EQ(chart.yAxis->range(), QCPRange(16 - 5, 41 + 5));
    EXPECT_EQ(chart.xAxis->range(), QCPRange(double(At(2025, 3, 13, 6, 0).toSecsSinceEpoch()),
                                             double(At(2025, 3, 13, 8, 0).toSecsSinceEpoch())));
    // Points go by time whatever the order of the block.
    EXPECT_EQ(chart.Series(0)->data()->at(1)->key, double(At(2025, 3, 13, 7, 30).toSecsSinceEpoch()));
    EXPECT_EQ(chart.Series(0)->data()->at(1)->value, 85 - 64);

    // A block without any value keeps nothing of the last one.
    p.Read(Block(5, {{At(2025, 3, 13, 9, 0), {}, {}}}));
    EXPECT_EQ(replots, 2);
    EXPECT_EQ(chart.yAxis->range(), QCPRange(-20, 80));
    EXPECT_EQ(chart.Series(0)->dataCount(), 1);
    EXPECT_EQ(chart.GapCount(0), 1);
}

TEST(ArchChart, CrossHairShowsTimeAndValue)
{
    SArchPage p(1);
    p.page->resize(900, 700);
    p.page->show();
    CArchChart& chart = *p.page->Chart();
    p.Read(Block(3, {{At(2025, 3, 13, 10, 0), {{4, 1000}}, {}}, {At(2025, 3, 13, 20, 0), {{4, 3000}}, {}}}));
    const int x = static_cast<int>(std::lround(chart.xAxis->coordToPixel(double(At(2025, 3, 13, 15, 0).toSecsSinceEpoch()))));
    const int y = static_cast<int>(std::lround(chart.yAxis->coordToPixel(20.0)));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), chart.mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    EXPECT_TRUE(chart.IsCrossHairShown());
    const QStringList parts = chart.CrossHairText().split(QStringLiteral("  "));
    ASSERT_EQ(parts.size(), 2) << chart.CrossHairText().toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("13.03 15:00"));
    EXPECT_NEAR(parts[1].toDouble(), 20.0, 0.15);

    chart.MoveCrossHair(QPoint(2, 2));  // outside the plotting area
    EXPECT_FALSE(chart.IsCrossHairShown());
    EXPECT_TRUE(chart.CrossHairText().isEmpty());
}

TEST(ArchChart, SavesPngAndPdf)
{
    SArchPage p(2);
    p.page->resize(800, 600);
    p.Read(Block(4, {{At(2025, 3, 13, 1, 0), {}, {{4, 10}}}, {At(2025, 3, 13, 2, 0), {}, {{4, 12}}}}));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* name;
        bool saved;
        QByteArray magic;
    } cases[] = {{"chart.png", true, QByteArray("\x89PNG")}, {"chart.PDF", true, QByteArray("%PDF")}, {"chart.bmp", false, {}}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(p.page->Chart()->SaveAs(path), c.saved) << c.name;
        QFile file(path);
        EXPECT_EQ(file.open(QIODevice::ReadOnly), c.saved) << c.name;
        if (c.saved) {
            EXPECT_TRUE(file.read(8).startsWith(c.magic)) << c.name;
        }
    }
}

}  // namespace
