// The range of the archive page: the pickers "с" and "по", their arrows and limits, the span
// of stored hours shown on opening, and the hours a read takes.
#include "documents_arch_fixture.h"

#include "documents/archrangebox.h"
#include "documents/formviewarchmodels.h"
#include "operations/archrange.h"
#include "widgets/spinarrows.h"

#include <QDateTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace {

using namespace archtest;

// With this moment, the page's last hour comes out one hour earlier, at 09:30 on 13.03.
const QDateTime kNow = At(2025, 3, 13, 10, 30);

int64_t S(const QDateTime& t)
{
    return t.toSecsSinceEpoch();
}

// hours starts at -1, so a call that leaves it unfilled cannot pass as a range of 0 hours.
struct SRange
{
    QDateTime start;
    int hours = -1;
};

SRange RangeOf(const CDKSRZKFormViewArchBase& page)
{
    SRange r;
    page.GetArchRange(r.start, r.hours);
    return r;
}

// Capacity is 896 hours for types 1, 2, 6 and 7 and 1920 for the others. The first hour lies
// capacity minus one hours before the last, because both ends count: 896 hours span 895 hour steps
// back from 09:30.
TEST(ArchRange, FullRangeAtOpenByModel)
{
    const struct
    {
        int type;
        int capacity;
    } cases[] = {{1, 896}, {2, 896}, {3, 1920}, {4, 1920}, {5, 1920}, {6, 896}, {7, 896}};
    for (const auto& c : cases) {
        SArchPage p(c.type);
        p.page->ResetRange(S(kNow));
        CArchRangeBox* box = p.page->RangeBox();
        const QDateTime last = At(2025, 3, 13, 9, 30);
        EXPECT_EQ(box->GetLastHour(), S(last)) << c.type;
        EXPECT_EQ(box->GetFirstHour(), S(last.addSecs(-3600LL * (c.capacity - 1)))) << c.type;
        // The last hour is held at 09:30, yet its picker shows the whole hour 09:00.
        EXPECT_EQ(box->LastPicker()->text(), QStringLiteral("13.03 09:00")) << c.type;
        const SRange r = RangeOf(*p.page);
        // The range is given by its newest hour and a count of hours going back from it.
        EXPECT_EQ(r.start, last) << c.type;
        EXPECT_EQ(r.hours, c.capacity) << c.type;
        // The full range is also the widest: neither picker may leave it.
        EXPECT_EQ(box->FirstPicker()->minimumDateTime(), last.addSecs(-3600LL * (c.capacity - 1)));
        EXPECT_EQ(box->LastPicker()->maximumDateTime(), last);
    }
}

// Hours are counted per calendar hour with both ends included. 10:45..12:10 covers hours 10, 11
// and 12, which is 3, and 23:00..01:00 across midnight is also 3.
TEST(ArchRange, HoursCountWholeHoursBothIncluded)
{
    const struct
    {
        QDateTime first, last;
        int hours;
    } cases[] = {
        {At(2025, 3, 12, 10, 0), At(2025, 3, 12, 12, 0), 3},
        {At(2025, 3, 12, 10, 45), At(2025, 3, 12, 12, 10), 3},
        {At(2025, 3, 12, 12, 0), At(2025, 3, 12, 12, 59), 1},
        {At(2025, 3, 11, 23, 0), At(2025, 3, 12, 1, 0), 3},
    };
    for (const auto& c : cases) {
        SArchPage p(2);
        p.page->ResetRange(S(kNow));
        // "по" is set before "с", because "с" may not pass the current "по" and would otherwise be
        // clamped.
        p.page->RangeBox()->LastPicker()->setDateTime(c.last);
        p.page->RangeBox()->FirstPicker()->setDateTime(c.first);
        const SRange r = RangeOf(*p.page);
        // The start is the "по" value exactly as set, minutes included.
        EXPECT_EQ(r.start, c.last) << c.first.toString().toStdString();
        EXPECT_EQ(r.hours, c.hours) << c.first.toString().toStdString();
    }
}

TEST(ArchRange, PickersKeepFirstBeforeLast)
{
    SArchPage p(2);
    p.page->ResetRange(S(kNow));
    CArchRangeBox* box = p.page->RangeBox();
    box->LastPicker()->setDateTime(At(2025, 3, 12, 12, 0));
    EXPECT_EQ(box->FirstPicker()->maximumDateTime(), At(2025, 3, 12, 12, 0));
    // Setting "с" past "по" does not move "по"; "с" stops at "по" instead.
    box->FirstPicker()->setDateTime(At(2025, 3, 12, 15, 0));  // past "по": held at it
    EXPECT_EQ(box->FirstPicker()->dateTime(), At(2025, 3, 12, 12, 0));
    box->FirstPicker()->setDateTime(At(2025, 3, 11, 8, 0));
    EXPECT_EQ(box->LastPicker()->minimumDateTime(), At(2025, 3, 11, 8, 0));
    // From 11.03 08:00 to 12.03 12:00 is 25 hours to 08:00 of the next day, plus 4 more, which
    // gives 29.
    EXPECT_EQ(RangeOf(*p.page).hours, 29);
}

// The range is opened at full width, so both arrows that point outward start at their limits.
TEST(ArchRange, ArrowsStepOneHourWithinTheLimits)
{
    SArchPage p(3);
    p.page->ResetRange(S(kNow));
    CArchRangeBox* box = p.page->RangeBox();
    int changed = 0;
    QObject::connect(p.page.get(), &CDKSRZKFormViewArchBase::RangeChanged, [&changed] { ++changed; });
    const int64_t last = box->GetLastHour();
    const int64_t first = box->GetFirstHour();

    // "по" stands at its upper limit and "с" at its lower one: steps outward are ignored.
    box->LastSpin()->UpButton()->click();
    box->FirstSpin()->DownButton()->click();
    EXPECT_EQ(box->GetLastHour(), last);
    EXPECT_EQ(box->GetFirstHour(), first);
    // Steps refused at a limit emit no RangeChanged.
    EXPECT_EQ(changed, 0);

    box->LastSpin()->DownButton()->click();
    EXPECT_EQ(box->GetLastHour(), last - 3600);
    EXPECT_EQ(box->FirstPicker()->maximumDateTime().toSecsSinceEpoch(), last - 3600);
    box->FirstSpin()->UpButton()->click();
    box->FirstSpin()->UpButton()->click();
    EXPECT_EQ(box->GetFirstHour(), first + 7200);
    EXPECT_EQ(box->LastPicker()->minimumDateTime().toSecsSinceEpoch(), first + 7200);
    // One step down for "по" and two steps up for "с" emit three changes, and the range shrinks to
    // 1920 - 1 - 2 = 1917 hours.
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(RangeOf(*p.page).hours, 1920 - 3);

    // Squeezed to one hour, neither arrow may cross the other picker.
    box->LastPicker()->setDateTime(At(2025, 3, 12, 12, 0));
    box->FirstPicker()->setDateTime(At(2025, 3, 12, 12, 0));
    EXPECT_FALSE(box->StepFirstHour(1));
    EXPECT_FALSE(box->StepLastHour(-1));
    // "по" is far below its upper limit here, so stepping it up succeeds and the range becomes 2
    // hours.
    EXPECT_TRUE(box->StepLastHour(1));
    EXPECT_EQ(RangeOf(*p.page).hours, 2);
}

// One case of the range proposed when the page opens: the stored span's newest hour, the "с" the
// pickers are expected to show, and the first hour the read is expected to take.
struct SProposal
{
    const char* what;
    bool spanKnown;
    QDateTime storedLast;
    QDateTime shownFirst;  // expected "с": the stored hours are shown
    QDateTime readFirst;   // expected first hour the read takes
};

TEST(ArchRange, OpensOnTheStoredHoursAndReadsOnlyThoseAfterThem)
{
    const QDateTime last = At(2025, 3, 13, 9, 30);
    // 895 hours before the last hour is the lowest hour of a type-2 device, whose capacity is 896
    // hours.
    const QDateTime lowest = last.addSecs(-3600LL * 895);
    // Each known span is the one day ending at storedLast. "с" shows the span's start taken to its
    // whole hour, and the read begins at the whole hour after storedLast but never below lowest. A
    // span newer than the last hour is read again in full.
    const SProposal cases[] = {
        {"only hours after yesterday 08:00", true, At(2025, 3, 12, 8, 0), At(2025, 3, 11, 8, 0), At(2025, 3, 12, 9, 0)},
        {"stored hour taken to its full hour", true, At(2025, 3, 12, 8, 40), At(2025, 3, 11, 8, 0),
         At(2025, 3, 12, 9, 0)},
        {"older than the capacity: the pickers reach back, the read does not", true, At(2024, 1, 1, 0, 0),
         At(2023, 12, 31, 0, 0), lowest},
        {"up to date: the span is read again on purpose", true, At(2025, 3, 13, 9, 0), At(2025, 3, 12, 9, 0),
         At(2025, 3, 12, 9, 0)},
        {"span unknown: full range", false, At(2025, 3, 12, 8, 0), lowest, lowest},
    };
    for (const SProposal& c : cases) {
        SArchPage p(2);
        if (c.spanKnown)
            p.doc->SetStoredSpan(S(c.storedLast) - 86400, S(c.storedLast));
        p.page->ResetRange(S(kNow));
        // The span set above is applied by the first hint that follows ResetRange.
        p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
        CArchRangeBox* box = p.page->RangeBox();
        EXPECT_EQ(box->FirstPicker()->dateTime(), c.shownFirst) << c.what;
        // The lower limit of "с" reaches back at least to the shown first hour or to lowest,
        // whichever is earlier, so an old span stays reachable.
        EXPECT_LE(box->FirstPicker()->minimumDateTime(), std::min(c.shownFirst, lowest)) << c.what;
        EXPECT_EQ(box->GetLastHour(), S(last)) << c.what;
        const SRange r = RangeOf(*p.page);
        EXPECT_EQ(r.start, last) << c.what;
        EXPECT_EQ(r.hours, CountHoursInclusive(S(c.readFirst), S(last))) << c.what;
    }
}

// The whole span, in January 2024, lies before lowest. With "по" moved into it, "с" shows the
// span's start, but the read count is 0.
TEST(ArchRange, ReadTakesNothingWhenTheSpanLiesBeforeTheCapacity)
{
    SArchPage p(2);
    p.doc->SetStoredSpan(S(At(2024, 1, 1, 0, 0)), S(At(2024, 1, 2, 0, 0)));
    p.page->ResetRange(S(kNow));
    CArchRangeBox* box = p.page->RangeBox();
    box->LastPicker()->setDateTime(At(2024, 1, 1, 12, 0));
    EXPECT_EQ(box->FirstPicker()->dateTime(), At(2024, 1, 1, 0, 0));
    EXPECT_EQ(RangeOf(*p.page).hours, 0) << "the device holds none of these hours";
}

// After ExtendToNow one day later, the upper limit of "по" becomes one hour before the new moment.
// Calling it again with an earlier moment leaves that limit where it was.
TEST(ArchRange, LastPickerReachesTheNewHoursOfAWindowLeftOpen)
{
    SArchPage p(3);
    p.page->ResetRange(S(kNow));
    CArchRangeBox* box = p.page->RangeBox();
    EXPECT_FALSE(box->StepLastHour(1));
    p.page->ExtendToNow(S(kNow.addDays(1)));
    EXPECT_EQ(box->LastPicker()->maximumDateTime(), At(2025, 3, 14, 9, 30));
    EXPECT_TRUE(box->StepLastHour(1));
    EXPECT_EQ(box->GetLastHour(), S(At(2025, 3, 13, 10, 30)));
    p.page->ExtendToNow(S(kNow));
    EXPECT_EQ(box->LastPicker()->maximumDateTime(), At(2025, 3, 14, 9, 30)) << "a limit is never taken back";
}

// Until an archive is read, any hint, even HINT_PARAM, replaces "с" with the stored span. The read
// then counts from the hour after the span's end, 12.03 09:00, up to the last hour.
TEST(ArchRange, StoredSpanOnAnyHintUntilAnArchiveIsRead)
{
    SArchPage p(4);
    p.page->ResetRange(S(kNow));
    CArchRangeBox* box = p.page->RangeBox();
    const int64_t full = box->GetFirstHour();

    // The span arrives after the page was made; the next hint of any kind shows it.
    p.doc->SetStoredSpan(S(At(2025, 3, 1, 0, 0)), S(At(2025, 3, 12, 8, 0)));
    // Setting the span alone does not touch the box; only a hint does.
    EXPECT_EQ(box->GetFirstHour(), full);
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_PARAM);
    EXPECT_EQ(box->FirstPicker()->dateTime(), At(2025, 3, 1, 0, 0));
    EXPECT_EQ(RangeOf(*p.page).hours, CountHoursInclusive(S(At(2025, 3, 12, 9, 0)), box->GetLastHour()));

    // Once an archive is read, the user's choice stays.
    box->FirstPicker()->setDateTime(At(2025, 3, 10, 0, 0));
    // After this read, a newer span followed by a hint keeps the user's "с" at 10.03.
    p.Read(Block(5, {{At(2025, 3, 13, 8, 0), {}, {{4, 0x50}}}}));
    p.doc->SetStoredSpan(S(At(2025, 3, 1, 0, 0)), S(At(2025, 3, 13, 8, 0)));
    p.doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
    EXPECT_EQ(box->FirstPicker()->dateTime(), At(2025, 3, 10, 0, 0));
}

// A type-6 page is a CDKSRZK04FormViewArchH reporting device type 1. A type-5 page passes the
// casts to both CDKSRZK0532FormViewArchH and CDKSRZK1732FormViewArchH. CreateFormViewArch returns
// null both for a document whose device type is 9 and for a null document.
TEST(ArchRange, PageOfEveryModel)
{
    SArchPage p6(6);
    ASSERT_NE(p6.page, nullptr);
    EXPECT_NE(dynamic_cast<CDKSRZK04FormViewArchH*>(p6.page.get()), nullptr);
    EXPECT_EQ(p6.page->GetTypeDev(), 1);
    SArchPage p5(5);
    EXPECT_NE(dynamic_cast<CDKSRZK0532FormViewArchH*>(p5.page.get()), nullptr);
    EXPECT_NE(dynamic_cast<CDKSRZK1732FormViewArchH*>(p5.page.get()), nullptr);
    EXPECT_EQ(p5.page->GetTypeDev(), 5);
    EXPECT_FALSE(p5.page->CanExport()) << "no hour shown, nothing to export";

    std::unique_ptr<CDKSRZKDocBase> unknown(CreateDeviceDocument(1));
    unknown->SetDevice(9, 3, QStringLiteral("?"));
    EXPECT_EQ(CreateFormViewArch(unknown.get(), nullptr), nullptr);
    EXPECT_EQ(CreateFormViewArch(nullptr, nullptr), nullptr);
}

}  // namespace
