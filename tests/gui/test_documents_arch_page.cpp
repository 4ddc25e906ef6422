// The archive page follows its document: which hints fill it, and a document without device.
#include "documents_arch_fixture.h"

#include "documents/archchart.h"
#include "documents/archrows.h"
#include "documents/archshown.h"
#include "documents/archtablemodel.h"

namespace {

using namespace archtest;

// Each case stores the same two-record block of kind 5 and then sends one hint. Only the archive
// hint, on a page whose device id is not 0, is expected to fill the table and the chart, both with
// the two records.
TEST(ArchPage, OnlyTheArchiveHintOfADeviceFillsThePage)
{
    const struct
    {
        const char* what;
        int idDev;
        int hint;
        int rows;
    } cases[] = {
        {"archive hint", 7, CDKSRZKDocBase::HINT_ARCH_H, 2},
        {"current values hint", 7, CDKSRZKDocBase::HINT_CUR_VAL, 0},
        {"parameters hint", 7, CDKSRZKDocBase::HINT_PARAM, 0},
        {"no device", 0, CDKSRZKDocBase::HINT_ARCH_H, 0},
    };
    for (const auto& c : cases) {
        // A new page for each case, so rows left by an earlier case cannot be counted. The second
        // argument is the device id, which is 0 in the no-device case.
        SArchPage p(7, c.idDev);
        p.doc->SetArchH(Block(5, {{At(2025, 3, 13, 1, 0), {}, {{15, 100}}}, {At(2025, 3, 13, 2, 0), {}, {{15, 101}}}}));
        p.doc->UpdateAllViews(c.hint);
        EXPECT_EQ(p.page->TableModel()->rowCount(), c.rows) << c.what;
        // Series 0 of the chart must hold one point per table row, so the chart and the table show
        // the same hours.
        EXPECT_EQ(p.page->Chart()->Series(0)->dataCount(), c.rows) << c.what;
    }
}

// BuildArchShown merges a stored block and a read block over a range of hours. In the second case,
// stored 10, 11, 12, 14 and read 12, 13 over 11:30..13:30 give 13 and 12 from the read block and
// 11 from the stored one; 10 and 14 lie outside the range, so the text counts 2 read hours and 1
// stored hour.
TEST(ArchPage, ShownHoursJoinStoredAndReadWithinTheRange)
{
    // Records of these hours of 13.03.2025; no block for none.
    const auto hours = [](const std::vector<int>& list) {
        std::vector<SRec> records;
        for (const int h : list)
            records.push_back({At(2025, 3, 13, h, 0), {}, {{15, 100 + h}}});
        // An empty list gives a default block, not a kind-5 block with no records.
        return records.empty() ? CRZKDataItemArchBlock{} : Block(5, records);
    };
    // f puts the hour in as given, so hour 9 would come out as "9:00". That is why the third case
    // spells out "09:00".
    const QString f = QStringLiteral("13.03.2025 %1:00");
    const struct
    {
        const char* what;
        std::vector<int> stored, read;
        int first, last;
        std::vector<int> shown;  // newest first
        QString source;
    } cases[] = {
        {"stored only, a gap kept", {10, 11, 12, 14}, {}, 10, 14, {14, 12, 11, 10},
         QStringLiteral("Из базы данных: 4 ч (с %1 по %2)").arg(f.arg(10), f.arg(14))},
        {"read and stored, read wins an hour in both", {10, 11, 12, 14}, {12, 13}, 11, 13, {13, 12, 11},
         QStringLiteral("Считано из прибора: 2 ч (с %1 по %2); Из базы данных: 1 ч (с %3 по %3)")
             .arg(f.arg(12), f.arg(13), f.arg(11))},
        {"range taken to its full hours", {9, 10}, {}, 9, 10, {10, 9},
         QStringLiteral("Из базы данных: 2 ч (с %1 по %2)").arg(QStringLiteral("13.03.2025 09:00"), f.arg(10))},
        {"nothing in the range", {10}, {12}, 13, 14, {}, QString()},
    };
    for (const auto& c : cases) {
        const CRZKDataItemArchBlock stored = hours(c.stored);
        const CRZKDataItemArchBlock read = hours(c.read);
        // Both ends sit at minute 30, so the cases check that the range is widened to its whole
        // first and last hours, as with hour 9 in the third case.
        const SArchShown shown = BuildArchShown(stored, read, 5, At(2025, 3, 13, c.first, 30).toSecsSinceEpoch(),
                                                At(2025, 3, 13, c.last, 30).toSecsSinceEpoch());
        std::vector<int> got;
        for (const CRZKDataItem& record : shown.block.GetItems())
            got.push_back(ArchRowTime(record).time().hour());
        EXPECT_EQ(got, c.shown) << c.what;
        EXPECT_EQ(shown.Hours(), static_cast<int>(c.shown.size())) << c.what;
        EXPECT_EQ(ArchSourceText(shown), c.source) << c.what;
    }
}

}  // namespace
