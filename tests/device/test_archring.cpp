// Ring arithmetic of the archive reader, its progress caption, the answer decoder and the valve
// command value.
#include "device/archring.h"
#include "device/rzkarchrec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One batch of a ring read: the newest record number asked for and how many records follow it
// downwards. The defaulted comparison lets whole request lists be compared with EXPECT_EQ.
struct SRequest
{
    unsigned first;
    unsigned count;
    bool operator==(const SRequest&) const = default;
};

// Replays a plan the way the reader walks it. Each batch takes up to perRequest of the records
// left, and NextArchFirst moves the start below the batch, wrapping at the capacity. For first 2,
// count 10, capacity 896 and 7 per request, this gives {2, 3} and then {895, 7}.
std::vector<SRequest> Requests(const SArchPlan& plan, unsigned capacity)
{
    std::vector<SRequest> out;
    unsigned s = plan.first;
    for (unsigned left = plan.count; left > 0;) {
        const unsigned k = NextArchBatch(s, left, plan.perRequest);
        out.push_back({s, k});
        s = NextArchFirst(s, k, capacity);
        left -= k;
    }
    return out;
}

TEST(ArchRing, WorkedCases)
{
    struct SCase
    {
        const char* what;
        // R is the newest record number and Q the ring capacity.
        unsigned R, Q;
        // End hour relative to the newest record, in hours: negative is older, and the wide type
        // carries offsets such as 65540.
        long long H;
        // N records are asked for. The limit caps the records per request, and 0 leaves the cap to
        // the record length.
        unsigned N, limit;
        int result;
        // For an accepted plan, an empty list means only the totals are checked.
        std::vector<SRequest> requests;
    } cases[] = {
        {"end 10 hours back, 3 records", 5, 896, -10, 3, 0, ARCH_PLAN_OK, {{891, 3}}},
        {"end 10 hours back, 10 records", 5, 896, -10, 10, 0, ARCH_PLAN_OK, {{891, 7}, {884, 3}}},
        {"across record 0", 2, 896, 0, 10, 0, ARCH_PLAN_OK, {{2, 3}, {895, 7}}},
        {"3 hours ahead, 3 records", 7, 896, 3, 3, 0, ARCH_PLAN_NOT_RECORDED, {}},
        {"3 hours ahead, 5 records", 7, 896, 3, 5, 0, ARCH_PLAN_OK, {{7, 2}}},
        {"more than the capacity", 7, 896, 0, 897, 0, ARCH_PLAN_TOO_MANY, {}},
        {"last record outside the ring", 896, 896, 0, 1, 0, ARCH_PLAN_BAD_LAST, {}},
        {"modem limit 4", 100, 1920, 0, 10, 4, ARCH_PLAN_OK, {{100, 4}, {96, 4}, {92, 2}}},
        {"limit above P changes nothing", 100, 1920, 0, 8, 9, ARCH_PLAN_OK, {{100, 7}, {93, 1}}},
        {"whole ring", 0, 896, 0, 896, 0, ARCH_PLAN_OK, {}},
        {"only the oldest record left", 5, 896, -895, 10, 0, ARCH_PLAN_OK, {{6, 1}}},
        {"end older than the ring", 5, 896, -896, 10, 0, ARCH_PLAN_NOT_RECORDED, {}},
        {"end hour years ahead", 5, 896, 65540, 10, 0, ARCH_PLAN_NOT_RECORDED, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The 16 is the record length, giving 7 records per request without a limit. For R 5 and H
        // -10 the span ends at 5 - 10 = -5, which is 891 in a ring of 896. H -895 lands on 6, the
        // oldest record, and -896 falls outside the ring.
        const SArchPlan plan = PlanArchRead(c.R, c.Q, c.H, c.N, 16, c.limit);
        ASSERT_EQ(plan.result, c.result);
        if (c.result != ARCH_PLAN_OK)
            continue;
        const std::vector<SRequest> got = Requests(plan, c.Q);
        if (!c.requests.empty()) {
            EXPECT_EQ(got, c.requests);
        }
        unsigned total = 0;
        for (const SRequest& r : got) {
            // A batch counts down from its first record and stops at record 0, so it holds at most
            // first + 1 records.
            EXPECT_LE(r.count, r.first + 1);  // never wraps inside a request
            total += r.count;
        }
        EXPECT_EQ(total, plan.count);
    }
    // The whole ring: 896 records newest first, every record once.
    const SArchPlan whole = PlanArchRead(0, 896, 0, 896, 16, 0);
    EXPECT_EQ(whole.count, 896u);
    const auto reqs = Requests(whole, 896);
    ASSERT_FALSE(reqs.empty());
    // Starting at record 0, the first batch can hold only that record; the next resumes at the top
    // of the ring, 895.
    EXPECT_EQ(reqs[0], (SRequest{0, 1}));
    EXPECT_EQ(reqs[1], (SRequest{895, 7}));
}

TEST(ArchRing, RecordsPerRequestFollowTheRecordLength)
{
    // Halving the record length doubles the records per request, a limit below the default
    // replaces it, and even a long record gets at least one.
    EXPECT_EQ(PlanArchRead(0, 896, 0, 1, 16, 0).perRequest, 7u);
    EXPECT_EQ(PlanArchRead(0, 896, 0, 1, 8, 0).perRequest, 14u);
    EXPECT_EQ(PlanArchRead(0, 896, 0, 1, 16, 4).perRequest, 4u);
    EXPECT_GE(PlanArchRead(0, 896, 0, 1, 200, 0).perRequest, 1u);
}

TEST(ArchRing, PlanTexts)
{
    EXPECT_EQ(ArchPlanErrorText(ARCH_PLAN_BAD_LAST), QStringLiteral("Ошибочный номер текущей записи архива."));
    EXPECT_EQ(ArchPlanErrorText(ARCH_PLAN_TOO_MANY), QStringLiteral("Число запрошенных записей больше размера архива."));
    EXPECT_EQ(ArchPlanErrorText(ARCH_PLAN_NOT_RECORDED),
              QStringLiteral("Запрошенные записи отсутствуют в архиве прибора."));
}

TEST(ArchRing, ProgressCaption)
{
    // With nothing read yet there is no rate, so the caption carries no estimate.
    EXPECT_EQ(ArchProgressText(0, 0, 100), QStringLiteral("Считывание часовых архивов"));
    // 7 records in 420 ms, 1400 left: 84 000 ms = 01:24.
    EXPECT_EQ(ArchProgressText(420, 7, 1400), QStringLiteral("Считывание часовых архивов (осталось 01:24)"));
    EXPECT_EQ(ArchProgressText(1000, 3, 0), QStringLiteral("Считывание часовых архивов (осталось 00:00)"));
    // 2 / 3 × 1000 = 666.67 ms rounds to 667 ms; 1 second needs 1000.
    EXPECT_EQ(ArchProgressText(2, 3, 1500), QStringLiteral("Считывание часовых архивов (осталось 00:01)"));
}

// Builds a function 20 answer: a leading byte count, then per record the sub-response length 33
// (the reference byte plus 32 data bytes) and the reference type 6, then the record in device
// order.
std::vector<uint8_t> AnswerData(unsigned records, uint8_t firstTag)
{
    std::vector<uint8_t> d = {0};
    for (unsigned i = 0; i < records; ++i) {
        d.push_back(33);
        d.push_back(6);
        // Date word 0x3021 then time word 0x5A00 in device order; record tag in byte 4.
        const uint8_t rec[32] = {0x30, 0x21, 0x5A, 0x00, static_cast<uint8_t>(firstTag + i), 0, 0, 0,
                                 0,    0,    0,    0,    0, 0, 0, 0, 0x01, 0x02};
        d.insert(d.end(), rec, rec + 32);
    }
    // The count is set last, to the bytes after it: 2 records give 68.
    d[0] = static_cast<uint8_t>(d.size() - 1);
    return d;
}

TEST(ArchRing, DecodeAnswerConvertsWholeRecordsAndKeepsHeaders)
{
    const std::vector<uint8_t> d = AnswerData(2, 10);
    // Decoding appends: the leading x stays, so out grows to 1 + 68 bytes, while the return value
    // counts only what was added.
    QByteArray out("x");
    EXPECT_EQ(DecodeArchAnswerData(d.data(), d.size(), BLOCK_ARCH_RZK05, out), 68u);
    ASSERT_EQ(out.size(), 69);
    for (int i = 0; i < 2; ++i) {
        const auto* slot = reinterpret_cast<const uint8_t*>(out.constData()) + 1 + 34 * i;
        EXPECT_EQ(slot[0], 33);
        EXPECT_EQ(slot[1], 6);
        EXPECT_EQ(HostU16(slot + 2), 0x5A00);  // time word first in host order
        EXPECT_EQ(HostU16(slot + 4), 0x3021);
        EXPECT_EQ(slot[6], 10 + i);
        EXPECT_EQ(HostU16(slot + 2 + 16), 0x0102);
    }

    // A wrong count byte appends nothing.
    std::vector<uint8_t> bad = d;
    bad[0] = 5;
    QByteArray none;
    EXPECT_EQ(DecodeArchAnswerData(bad.data(), bad.size(), BLOCK_ARCH_RZK05, none), 0u);
    EXPECT_TRUE(none.isEmpty());

    // A short last sub-response is appended as it came, unconverted.
    std::vector<uint8_t> cut(d.begin(), d.end() - 3);
    // Cutting 3 bytes leaves the second sub-response 31 bytes long, with the count byte made to
    // agree. Byte 36 is the first record byte of the second slot: 34 for the first slot plus 2 for
    // the header.
    cut[0] = static_cast<uint8_t>(cut.size() - 1);
    QByteArray partial;
    EXPECT_EQ(DecodeArchAnswerData(cut.data(), cut.size(), BLOCK_ARCH_RZK04, partial), cut.size() - 1);
    EXPECT_EQ(static_cast<uint8_t>(partial[36]), 0x30);  // second record's date word untouched
}

TEST(ArchRing, FlapCommandValues)
{
    struct SCase
    {
        double value;
        int16_t sent;
    } cases[] = {
        {-100.0, -1000}, {600.0 / 10, 600}, {50.0, 500}, {0.05, 1}, {-0.05, -1}, {0.04, 0},
        {12.25, 123},    {-12.25, -123},    {0.0, 0},    {3276.8, -32768}, {1e12, -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FlapCommandValue(c.value), c.sent) << c.value;
}

}  // namespace
