// The archive chart: lines by model, gaps where records hold no value, axes fitted to the
// points, the cross-hair, saving the picture.
#include "documents_arch_fixture.h"

#include "documents/archchart.h"
#include "documents/archrangebox.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <string_view>

namespace {

using namespace archtest;

// Expected legend name and pen colour of one chart line, in series order.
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
    // Types 1 and 6 share the five-line set, types 2 to 5 the nine-line set with two systems, type
    // 7 has only the Tcpu line.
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
            // System B's lines are thin dashes, the others solid and two pixels wide.
            const bool systemB = line.name == std::u16string_view(u"TB") || line.name == std::u16string_view(u"T5")
                || line.name == std::u16string_view(u"T6");
            EXPECT_EQ(chart.Series(i)->pen().width(), systemB ? 1 : 2) << c.type << " line " << i;
        }
        EXPECT_TRUE(chart.legend->visible());
    }
}

TEST(ArchChart, GapsCountedPerLine)
{
    // Each case reads one block of the given kind and expects, for every line in order, how many
    // of its records count as gaps.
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
            // Each record still gives every line a point, so the point count equals the record
            // count; gaps are counted apart by GapCount.
            EXPECT_EQ(chart.Series(i)->dataCount(), static_cast<int>(c.records.size())) << c.what << " line " << i;
            EXPECT_EQ(chart.GapCount(i), c.gaps[static_cast<size_t>(i)]) << c.what << " line " << i;
        }
    }
}

TEST(ArchChart, MissingHoursBreakTheLinesAndLoneValuesAreDots)
{
    // One record at the given hour with a value at place 4 only.
    const auto hour = [](int h) { return SRec{At(2025, 3, 13, h, 0), {{4, 1000}}, {}}; };
    const struct
    {
        const char* what;
        std::vector<SRec> records;
        // Two missing hours in a row still add just one break point: hours 1 and 5 give 2 records
        // plus 1 break, 3 points.
        int points;  // records and one break per run of missing hours
        int gaps;
        int dots;
    } cases[] = {
        {"one record", {hour(5)}, 1, 0, 1},
        {"hours in a row", {hour(1), hour(2), hour(3)}, 3, 0, 0},
        {"one hour missing", {hour(1), hour(2), hour(4), hour(5)}, 5, 1, 0},
        {"a lone hour between two gaps", {hour(1), hour(2), hour(4), hour(6), hour(7)}, 7, 2, 1},
        {"three hours missing at once", {hour(1), hour(5)}, 3, 1, 2},
    };
    for (const auto& c : cases) {
        SArchPage p(1);
        p.Read(Block(3, c.records));
        const CArchChart& chart = *p.page->Chart();
        EXPECT_EQ(chart.Series(0)->dataCount(), c.points) << c.what;
        EXPECT_EQ(chart.GapCount(0), c.gaps) << c.what;
        EXPECT_EQ(chart.MarkCount(0), c.dots) << c.what;
        // Sampling several hours into one pixel column would join the line across a gap.
        EXPECT_EQ(chart.Series(0)->adaptiveSampling(), c.gaps == 0) << c.what;
        EXPECT_EQ(chart.legend->itemCount(), chart.SeriesCount()) << "the dots have no legend entry of their own";
    }
}

TEST(ArchChart, AxesFitThePointsWithOneReplot)
{
    SArchPage p(3);
    CArchChart& chart = *p.page->Chart();
    // Before any data the value axis has its default span of -20 to 80.
    EXPECT_EQ(chart.yAxis->range(), QCPRange(-20, 80));
    EXPECT_EQ(chart.axisRect()->backgroundBrush().color(), QColor(255, 255, 224));

    int replots = 0;
    // Counting afterReplot shows that reading one block redraws the chart exactly once.
    QObject::connect(&chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    // Kind 5 bytes are u - 64: the lowest point is TA 16, the highest T1 41.
    p.Read(Block(5, {{At(2025, 3, 13, 8, 0), {}, {{4, 80}, {6, 105}}},
                     {At(2025, 3, 13, 6, 0), {}, {{4, 90}, {6, 100}}},
                     {At(2025, 3, 13, 7, 30), {}, {{4, 85}}}}));
    EXPECT_EQ(replots, 1);
    // The value axis spans lowest minus 5 to highest plus 5, here 11 to 46; the time axis runs
    // from the earliest to the latest record, 06:00 to 08:00.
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

TEST(ArchChart, WheelZoomsTimeAroundTheCursorAndValuesFitWhatIsInView)
{
    SArchPage p(1);
    p.page->resize(900, 700);
    p.page->show();
    CArchChart& chart = *p.page->Chart();
    // Every line climbs from 00:00 to 10:00.
    std::vector<SRec> records;
    // Every line gets 100 times the hour, so each line rises steadily through the day.
    for (int h = 0; h <= 10; ++h)
        records.push_back({At(2025, 3, 13, h, 0), {{4, 100 * h}, {6, 100 * h}, {8, 100 * h}, {10, 100 * h}, {12, 100 * h}}, {}});
    p.Read(Block(3, records));
    const auto valueAt = [&chart](int hour) { return chart.Series(0)->data()->at(hour)->value; };
    const QCPRange whole = chart.xAxis->range();
    const double cursorKey = double(At(2025, 3, 13, 8, 0).toSecsSinceEpoch());
    // The cursor sits over 08:00, halfway up the plotting area.
    const QPointF at(chart.xAxis->coordToPixel(cursorKey), chart.axisRect()->center().y());

    for (int step = 0; step < 3; ++step) {
        // Three forward notches of 120 each zoom in around the cursor.
        QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart, &wheel);
    }
    const QCPRange zoomed = chart.xAxis->range();
    // Three notches must shrink the visible time by at least a fifth.
    EXPECT_LT(zoomed.size(), whole.size() * 0.8);
    // Within a few pixels: the value axis labels may widen as the values in view change.
    EXPECT_NEAR(chart.xAxis->pixelToCoord(at.x()), cursorKey, zoomed.size() * 0.03) << "the hour under the cursor stays";
    // The value axis spans only the hours in view (and 5 degrees round them).
    const int low = static_cast<int>(std::ceil((zoomed.lower - whole.lower) / 3600));
    const int high = static_cast<int>(std::floor((zoomed.upper - whole.lower) / 3600));
    // low above 0 proves the zoom cut off the early hours, so the expected value range differs
    // from the full one.
    ASSERT_GT(low, 0);
    EXPECT_EQ(chart.yAxis->range(), QCPRange(std::round(valueAt(low) - 5), std::round(valueAt(high) + 5)));

    chart.ToggleSeries(0);
    EXPECT_FALSE(chart.IsSeriesShown(0));
    // A hidden line's legend text takes the border colour.
    EXPECT_EQ(chart.legend->itemWithPlottable(chart.Series(0))->textColor(), CArchChart::Border());
    chart.ToggleSeries(0);
    EXPECT_TRUE(chart.IsSeriesShown(0));

    // A double click brings back the full time span and the value range of all hours.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, chart.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &twice);
    EXPECT_EQ(chart.xAxis->range(), whole);
    EXPECT_EQ(chart.yAxis->range(), QCPRange(std::round(valueAt(0) - 5), std::round(valueAt(10) + 5)));
}

// Same naming rule as the line check above: TB, T5 and T6 are dashed, every other line solid.
TEST(ArchChart, SystemBLinesAreDashed)
{
    SArchPage p(3);
    const CArchChart& chart = *p.page->Chart();
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const QString name = chart.Series(i)->name();
        const bool systemB = name == u"TB" || name == u"T5" || name == u"T6";
        EXPECT_EQ(chart.Series(i)->pen().style(), systemB ? Qt::DashLine : Qt::SolidLine) << name.toStdString();
    }
}

TEST(ArchChart, CrossHairSnapsToTheRecordHourAndReadsOutEveryShownLine)
{
    SArchPage p(1);
    p.page->resize(900, 700);
    p.page->show();
    CArchChart& chart = *p.page->Chart();
    // Records at 10:00 and 20:00; the second has a value only at place 4, the first also a
    // negative one at place 6.
    p.Read(Block(3, {{At(2025, 3, 13, 10, 0), {{4, 1000}, {6, -50}}, {}}, {At(2025, 3, 13, 20, 0), {{4, 3000}}, {}}}));
    // The cursor goes over 13:00, three hours from the 10:00 record and seven from 20:00, so the
    // read-out snaps to 10:00.
    const int x = static_cast<int>(std::lround(chart.xAxis->coordToPixel(double(At(2025, 3, 13, 13, 0).toSecsSinceEpoch()))));
    const int y = static_cast<int>(std::lround(chart.yAxis->coordToPixel(20.0)));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), chart.mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &move);
    EXPECT_TRUE(chart.IsCrossHairShown());
    const auto text = [&chart](int line, int index) {
        const double v = chart.Series(line)->data()->at(index)->value;
        // One decimal, with the ASCII hyphen replaced by the typographic minus sign U+2212.
        return QStringLiteral("%1 = %2 °С").arg(chart.Series(line)->name(), QString::number(v, 'f', 1).replace(u'-', QChar(0x2212)));
    };
    QStringList expected{QStringLiteral("13.03 10:00")};
    for (int line = 0; line < chart.SeriesCount(); ++line)
        expected << text(line, 0);
    // The read-out is the record's time followed by one entry per shown line, separated by two
    // spaces.
    EXPECT_EQ(chart.CrossHairText().split(QStringLiteral("  ")), expected);
    EXPECT_TRUE(expected[2].contains(QChar(0x2212))) << "a negative value has its minus sign";

    // A hidden line leaves the read-out.
    chart.ToggleSeries(1);
    QCoreApplication::sendEvent(&chart, &move);
    expected.removeAt(2);
    EXPECT_EQ(chart.CrossHairText().split(QStringLiteral("  ")), expected);

    // Moving outside the plotting area hides the cross-hair and empties its text.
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

TEST(ArchChart, SavedPictureCarriesDeviceRangeAndUnit)
{
    SArchPage p(2);
    p.page->resize(800, 600);
    p.doc->SetDevice(2, 7, QStringLiteral("Котельная 1 / RZK-05M №7"));
    p.Read(Block(4, {{At(2025, 3, 13, 1, 0), {}, {{4, 10}}}, {At(2025, 3, 13, 2, 0), {}, {{4, 12}}}}));
    // The picker is moved to 02:30, yet the caption below still ends at 02:00.
    p.page->RangeBox()->LastPicker()->setDateTime(At(2025, 3, 13, 2, 30));
    CArchChart& chart = *p.page->Chart();
    const QString range = QStringLiteral("с 13.03.2025 01:00 по 13.03.2025 02:00");
    EXPECT_EQ(chart.Caption(), QStringLiteral("Котельная 1 / RZK-05M №7, ") + range);
    // Spaces and the slash become single underscores, and each end of the range is written as
    // year, month and day digits, an underscore and the hour.
    EXPECT_EQ(chart.FileStem(), QStringLiteral("Котельная_1_RZK-05M_№7_20250313_01-20250313_02"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    // Rendered before saving, to compare with the chart after saving.
    QImage plain = chart.toPixmap(800, 600).toImage();
    ASSERT_TRUE(chart.SaveAs(path));
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // The caption row and the axis label go with the file only: the chart on the page is as before.
    EXPECT_EQ(chart.plotLayout()->rowCount(), 2);
    EXPECT_TRUE(chart.yAxis->label().isEmpty());
    EXPECT_EQ(chart.toPixmap(800, 600).toImage(), plain);
}

}  // namespace
