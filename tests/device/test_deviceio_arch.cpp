// The hourly archive reader end to end over loopback TCP against a regulator peer: which ring
// records it asks for, in which batches, what it delivers and how it fails.
#include "support/devicelink.h"

#include <gtest/gtest.h>

#include "device/rzkdataitem.h"

#include <QDateTime>

#include <atomic>

namespace {

using dks_test::Bytes;
using dks_test::CDeviceLink;
using dks_test::Reg16;

// The device clock 2025-03-10 12:30:00: the newest record covers 11:00.
const QDateTime kClock(QDate(2025, 3, 10), QTime(12, 30, 0));
// Case end hours are offsets from this hour, so 0 asks for a span ending at the newest record.
const QDateTime kNewest(QDate(2025, 3, 10), QTime(11, 0, 0));

// The six clock bytes as the device stores them, served from register 3101.
Bytes ClockBytes(const QDateTime& t)
{
    uint8_t six[6];
    _CLOCK_RZK::FromDateTime(t).ToBytes(six);
    return Bytes(six, six + 6);
}

// Serves a fixed clock and record number.
void SetDevice(CDeviceLink& link, const QDateTime& clock, uint16_t last)
{
    // The newest record number sits in a model-dependent register, while the clock is served at
    // 3101 for every model here.
    const uint16_t lastReg = GetRegArea(link.io->GetTypeDev(), AREA_LAST_ARCH).start;
    link.reg.SetRegisters(3101, ClockBytes(clock));
    link.reg.SetRegisters(lastReg, Reg16(last));
}

struct SArchCase
{
    const char* what;
    int type;
    // The newest record number the device reports.
    uint16_t last;
    int endHoursFromNewest;
    uint16_t count;
    // Cap on records per request; 0 keeps the default of 7 for 16-register records.
    unsigned limit;
    std::vector<std::vector<uint16_t>> requests;  // empty with an error text: fails
    const char* error;
};

// The ring arithmetic of ArchRing as seen on the wire: each inner list holds the record numbers
// one file request carries, newest first. Model 1 has a ring of 896 and models 3 and 5 one of
// 1920, so 1920 lies outside the ring. For model 5 with newest record 1, an end two hours back
// gives 1 - 2 = -1, which is 1919.
TEST(DeviceIOArch, WorkedCases)
{
    const SArchCase cases[] = {
        {"end 10 hours back", 1, 5, -10, 3, 0, {{891, 890, 889}}, nullptr},
        {"across record 0", 1, 2, 0, 10, 0, {{2, 1, 0}, {895, 894, 893, 892, 891, 890, 889}}, nullptr},
        {"3 hours ahead, 3 records", 2, 7, 3, 3, 0, {}, "Запрошенные записи отсутствуют в архиве прибора."},
        {"3 hours ahead, 5 records", 2, 7, 3, 5, 0, {{7, 6}}, nullptr},
        {"more than the capacity", 1, 7, 0, 897, 0, {}, "Число запрошенных записей больше размера архива."},
        {"record number outside the ring", 3, 1920, 0, 1, 0, {}, "Ошибочный номер текущей записи архива."},
        {"modem limit", 3, 100, 0, 10, 4, {{100, 99, 98, 97}, {96, 95, 94, 93}, {92, 91}}, nullptr},
        {"model 5 ring of 1920", 5, 1, -2, 3, 0, {{1919, 1918, 1917}}, nullptr},
    };
    for (const SArchCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceLink link(c.type);
        ASSERT_TRUE(link.IsOpen());
        SetDevice(link, kClock, c.last);
        // Filled with junk, so a refusal must clear both outputs.
        QByteArray out("stale");
        unsigned outCount = 99;
        const int result = link.io->ReadArchH(kNewest.addSecs(3600LL * c.endHoursFromNewest), c.count, &out,
                                              &outCount, c.limit);
        const auto file = link.reg.FileRequests();
        // A rejected plan fails before any file request is sent, with result 0 and the plan's
        // error text.
        if (c.error != nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(link.ctx.GetLastErrorText(), QString::fromUtf8(c.error));
            EXPECT_TRUE(file.empty());
            EXPECT_TRUE(out.isEmpty());
            EXPECT_EQ(outCount, 0u);
            continue;
        }
        ASSERT_EQ(result, 1) << link.ctx.GetLastErrorText().toStdString();
        ASSERT_EQ(file.size(), c.requests.size());
        QStringList details;
        size_t records = 0;
        for (size_t i = 0; i < file.size(); ++i) {
            EXPECT_EQ(file[i].records, c.requests[i]) << "request " << i;
            // Every request reads file 1 with a record length of 16 registers, the 32 bytes of one
            // record.
            EXPECT_EQ(file[i].file, 1);
            EXPECT_EQ(file[i].length, 16);
            // Each batch adds one detail line naming its first and last record number.
            details << QStringLiteral("с %1 по %2").arg(c.requests[i].front()).arg(c.requests[i].back());
            records += c.requests[i].size();
        }
        EXPECT_EQ(link.ctx.Details(), details);
        EXPECT_EQ(outCount, records);
        ASSERT_EQ(static_cast<size_t>(out.size()), records * ARCH_SLOT_SIZE);

        // Slots are 33, 6 and the record in host order, newest first.
        const auto* p = reinterpret_cast<const uint8_t*>(out.constData());
        size_t slot = 0;
        for (const auto& req : c.requests) {
            for (uint16_t rec : req) {
                const uint8_t* s = p + slot * ARCH_SLOT_SIZE;
                EXPECT_EQ(s[0], 33);
                EXPECT_EQ(s[1], 6);
                // The peer's default record for this number, in wire order: the date word at bytes
                // 0 and 1, the time word at 2 and 3, and the record number in the field at byte 4.
                const Bytes wire = dks_test::RegPeer::DefaultRecord(rec, 16);
                // The packed hour: time word first in host order.
                EXPECT_EQ(HostU16(s + 2), (wire[2] << 8) | wire[3]);
                EXPECT_EQ(HostU16(s + 4), (wire[0] << 8) | wire[1]);
                // Kind 4 records hold a 16-bit field there, turned into host order. Other kinds
                // hold two single bytes, which keep their wire order.
                if (GetArchKind(c.type) == BLOCK_ARCH_RZK04)
                    EXPECT_EQ(HostU16(s + 2 + 4), rec);  // a 16-bit temperature field
                else
                    EXPECT_EQ((s[2 + 4] << 8) | s[2 + 5], rec);  // two single bytes
                ++slot;
            }
        }
        // The delivered slots and count must be accepted by BuildArchBlock as a block of as many
        // records.
        CRZKDataItemArchBlock block;
        EXPECT_EQ(BuildArchBlock(GetArchKind(c.type), out, outCount, block), ARCH_BLOCK_OK);
        EXPECT_EQ(block.GetCount(), records);
    }
}

// The hook serves the first clock read and the first number read from before the hour changes, and
// every later read from after it: 10:59:59 then 11:00:00, and 40 then 41. Only a second number
// read makes 41 the newest record, so the span ending 10:00 is records 41 and 40 in one request.
// The second case also crosses a date and a year.
TEST(DeviceIOArch, HourBoundaryBetweenClockReadsReadsTheNumberAgain)
{
    struct SCase
    {
        const char* what;
        int type;
        QDateTime before, after;  // the two clock readings
        QDateTime end;            // the newest record by the later clock
    } cases[] = {
        {"within a day", DEV_RZK04M_32, QDateTime(QDate(2025, 3, 10), QTime(10, 59, 59)),
         QDateTime(QDate(2025, 3, 10), QTime(11, 0, 0)), QDateTime(QDate(2025, 3, 10), QTime(10, 0))},
        {"at midnight, a new year", DEV_RZK04M_03, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)),
         QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 0))},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceLink link(c.type);
        ASSERT_TRUE(link.IsOpen());
        const uint16_t lastReg = GetRegArea(c.type, AREA_LAST_ARCH).start;
        std::atomic<int> clockReads{0};
        std::atomic<int> lastReads{0};
        link.reg.SetReadHook([&](uint16_t start, uint16_t) -> std::optional<Bytes> {
            if (start == 3101)
                return ClockBytes(clockReads++ == 0 ? c.before : c.after);
            if (start == lastReg)
                return Reg16(lastReads++ == 0 ? 40 : 41);
            return std::nullopt;
        });
        QByteArray out;
        unsigned n = 0;
        // By the earlier clock the end hour would lie an hour ahead of the newest record.
        ASSERT_EQ(link.io->ReadArchH(c.end, 2, &out, &n, 0), 1);
        EXPECT_EQ(lastReads.load(), 2);
        const auto file = link.reg.FileRequests();
        ASSERT_EQ(file.size(), 1u);
        EXPECT_EQ(file[0].records, (std::vector<uint16_t>{41, 40}));
        EXPECT_EQ(n, 2u);
    }
}

// Ten records need batches of 7 and 3, so the second answer is the one for 3 records and should be
// 34 × 3 + 1 = 103 bytes. The reader fails the whole read, sends no further request and delivers
// nothing, clearing n from 5.
TEST(DeviceIOArch, ShortAnswerDeliversNothing)
{
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    SetDevice(link, kClock, 20);
    std::atomic<int> fileAnswers{0};
    // The second answer is one byte short of 34 × K + 1 (its own count byte still agrees).
    link.reg.SetAnswerHook([&](uint8_t fn, Bytes& payload) {
        // Only the second function 20 answer is cut. Its count byte is lowered with it, so only
        // the length against the records asked for is wrong.
        if (fn == 20 && fileAnswers++ == 1) {
            payload.pop_back();
            payload[0] = static_cast<uint8_t>(payload.size() - 1);
        }
    });
    QByteArray out;
    unsigned n = 5;
    EXPECT_EQ(link.io->ReadArchH(kNewest, 10, &out, &n, 0), 0);
    EXPECT_EQ(link.ctx.GetLastErrorText(), QStringLiteral("Размер принятых данных меньше ожидаемого."));
    EXPECT_EQ(link.reg.FileRequests().size(), 2u);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(n, 0u);
}

TEST(DeviceIOArch, FailedOrCancelledTransferDeliversNothing)
{
    {
        CDeviceLink link(DEV_RZK04M_03);
        ASSERT_TRUE(link.IsOpen());
        SetDevice(link, kClock, 20);
        std::atomic<int> fileRequests{0};
        // Exception code 4 answers the second file request; 0 lets every other request through.
        link.reg.SetExceptionHook([&](uint8_t fn, uint16_t) -> uint8_t { return fn == 20 && fileRequests++ == 1 ? 4 : 0; });
        QByteArray out;
        unsigned n = 0;
        EXPECT_EQ(link.io->ReadArchH(kNewest, 10, &out, &n, 0), 0);
        EXPECT_EQ(link.ctx.GetLastErrorText(), QStringLiteral("Ошибка в устройстве"));
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(n, 0u);
    }
    {
        CDeviceLink link(DEV_RZK04M_32);
        ASSERT_TRUE(link.IsOpen());
        // With newest record 500 and 30 records, the batches run 500..494 and then 493..487, so
        // record 493 opens the second batch. Clearing the running flag while the peer builds it
        // stops the read, with at most those two requests sent.
        SetDevice(link, kClock, 500);
        // Cancel while the device answers the second batch.
        link.reg.SetRecordHook([&](uint16_t record, uint16_t length) {
            if (record == 493)
                link.ctx.RunningFlag() = 0;
            return dks_test::RegPeer::DefaultRecord(record, length);
        });
        QByteArray out;
        unsigned n = 0;
        EXPECT_EQ(link.io->ReadArchH(kNewest, 30, &out, &n, 0), 0);
        EXPECT_LE(link.reg.FileRequests().size(), 2u);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(n, 0u);
    }
}

// Whole batches received before the failure go to kept, while out and n are still cleared. A
// device error on the third batch keeps 2 × 7 = 14 records; a cancel during the second answer
// keeps only the first 7.
TEST(DeviceIOArch, BrokenOrCancelledTransferHandsOverTheWholeBatchesBefore)
{
    const struct
    {
        const char* what;
        bool cancel;  // else the device refuses the third batch
        unsigned keptCount;
    } cases[] = {
        {"device error in the third batch", false, 14},
        {"cancel while the second batch is answered: that answer is dropped", true, 7},
    };
    for (const auto& c : cases) {
        CDeviceLink link(DEV_RZK04M_03);
        ASSERT_TRUE(link.IsOpen());
        SetDevice(link, kClock, 100);
        std::atomic<int> fileRequests{0};
        if (c.cancel) {
            // Record 87 is the last of the second batch of 7 (100..94, 93..87).
            link.reg.SetRecordHook([&](uint16_t record, uint16_t length) {
                if (record == 87)
                    link.ctx.RunningFlag() = 0;
                return dks_test::RegPeer::DefaultRecord(record, length);
            });
        } else {
            link.reg.SetExceptionHook([&](uint8_t fn, uint16_t) -> uint8_t { return fn == 20 && fileRequests++ == 2 ? 4 : 0; });
        }
        QByteArray out;
        unsigned n = 9;
        QByteArray kept("x");
        unsigned keptCount = 9;
        EXPECT_EQ(link.io->ReadArchH(kNewest, 30, &out, &n, 0, &kept, &keptCount), 0) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
        EXPECT_EQ(n, 0u) << c.what;
        EXPECT_EQ(keptCount, c.keptCount) << c.what;
        // kept started as x, so its exact size shows it was replaced rather than appended to.
        ASSERT_EQ(kept.size(), qsizetype(ARCH_SLOT_SIZE * c.keptCount)) << c.what;
        // The slots are those of a whole read: they build a block of as many records.
        CRZKDataItemArchBlock block;
        EXPECT_EQ(BuildArchBlock(3, kept, keptCount, block), ARCH_BLOCK_OK) << c.what;
        EXPECT_EQ(block.GetCount(), c.keptCount) << c.what;
    }

    // A whole read hands nothing over.
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    SetDevice(link, kClock, 100);
    QByteArray out;
    unsigned n = 0;
    QByteArray kept("x");
    unsigned keptCount = 9;
    // After a whole read, kept is emptied and keptCount zeroed, though both held junk before.
    ASSERT_EQ(link.io->ReadArchH(kNewest, 10, &out, &n, 0, &kept, &keptCount), 1);
    EXPECT_EQ(n, 10u);
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(keptCount, 0u);
}

TEST(DeviceIOArch, RefusedArguments)
{
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    QByteArray out("x");
    unsigned n = 3;
    // A count of 0 and a null output are both refused without traffic. So is a call made after the
    // running flag was cleared.
    EXPECT_EQ(link.io->ReadArchH(kNewest, 0, &out, &n, 0), 0);
    EXPECT_EQ(link.io->ReadArchH(kNewest, 1, nullptr, &n, 0), 0);
    EXPECT_EQ(link.peer.RequestCount(), 0u);
    link.ctx.RunningFlag() = 0;
    EXPECT_EQ(link.io->ReadArchH(kNewest, 1, &out, &n, 0), 0);
    EXPECT_EQ(link.peer.RequestCount(), 0u);
}

TEST(DeviceIOArch, ProgressCaption)
{
    CDeviceLink link(DEV_RZK04M_03);
    ASSERT_TRUE(link.IsOpen());
    SetDevice(link, kClock, 100);
    QByteArray out;
    unsigned n = 0;
    // 14 records make two batches of 7. The middle caption is checked only to its first digits,
    // since its estimate depends on timing; the last has no records left and reads 00:00.
    ASSERT_EQ(link.io->ReadArchH(kNewest, 14, &out, &n, 0), 1);
    const QStringList ops = link.ctx.Operations();
    const qsizetype first = ops.indexOf(QStringLiteral("Считывание часовых архивов"));
    ASSERT_GE(first, 0);
    // One caption per batch after the first one, each with the estimate of the time left.
    ASSERT_EQ(ops.size(), first + 3);
    EXPECT_TRUE(ops[first + 1].startsWith(QStringLiteral("Считывание часовых архивов (осталось 00:0")));
    EXPECT_EQ(ops[first + 2], QStringLiteral("Считывание часовых архивов (осталось 00:00)"));
}

}  // namespace
