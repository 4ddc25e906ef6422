// Data items, building an archive block from archive read output, and dropping unusable records.
#include "device/rzkdataitem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 32-byte archive record in host order with a given hour, first value byte and check byte.
std::vector<uint8_t> Record(const _DATE_TIME_RZK& t, uint8_t tag, uint8_t check = 0)
{
    std::vector<uint8_t> r(ARCH_REC_SIZE, 0);
    // The first four bytes hold the packed time and byte 31 the check byte; a nonzero check byte
    // makes the record droppable.
    PutHostU32(r.data(), t.Raw());
    r[4] = tag;
    r[31] = check;
    return r;
}

// The archive read output: per record the sub-response header 33, 6 and the record.
QByteArray Slots(const std::vector<std::vector<uint8_t>>& records)
{
    QByteArray out;
    for (const auto& r : records) {
        out.append(char(33));
        out.append(char(6));
        out.append(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
    }
    return out;
}

_DATE_TIME_RZK Hour(unsigned y, unsigned m, unsigned d, unsigned h, unsigned mi = 0)
{
    // Seconds are always zero here.
    return _DATE_TIME_RZK::Pack(y, m, d, h, mi, 0);
}

TEST(RzkDataItem, SetBlockSizesAndCodes)
{
    const std::vector<uint8_t> bytes(80, 0x5A);
    struct SCase
    {
        int kind;
        size_t count;
        int code;
    } cases[] = {
        {1, 32, 0}, {2, 64, 0}, {3, 32, 0}, {4, 32, 0}, {5, 32, 0}, {4, 34, 2}, {2, 32, 2},
        {1, 64, 2}, {5, 31, 2}, {0, 0, 2}, {0, 32, 2}, {6, 32, 2}, {-1, 32, 2},
    };
    for (const SCase& c : cases) {
        CRZKDataItem item;
        EXPECT_EQ(item.SetBlock(c.kind, bytes.data(), c.count), c.code) << c.kind << "/" << c.count;
        EXPECT_EQ(item.IsValid(), c.code == 0);
        EXPECT_EQ(item.GetKind(), c.code == 0 ? c.kind : 0);
        EXPECT_EQ(item.GetBytes().size(), c.code == 0 ? static_cast<qsizetype>(c.count) : 0);
    }
    CRZKDataItem item;
    // Null data is refused with the same code.
    EXPECT_EQ(item.SetBlock(3, nullptr, 32), 2);

    // A failed SetBlock first resets what the item held.
    ASSERT_EQ(item.SetBlock(3, bytes.data(), 32), 0);
    // A successful SetBlock stamps a read time above zero.
    EXPECT_GT(item.GetTimeRead(), 0);
    EXPECT_EQ(item.SetBlock(3, bytes.data(), 33), 2);
    EXPECT_FALSE(item.IsValid());
    EXPECT_TRUE(item.GetBytes().isEmpty());
}

TEST(RzkDataItem, CopyAndAssign)
{
    const auto rec = Record(Hour(2025, 5, 1, 7), 9);
    CRZKDataItem a;
    ASSERT_EQ(a.SetBlock(5, rec.data(), rec.size()), 0);
    CRZKDataItem b;
    // Copy carries kind, bytes and read time.
    b.Copy(a);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetKind(), 5);
    EXPECT_EQ(b.GetBytes(), a.GetBytes());
    EXPECT_EQ(b.GetTimeRead(), a.GetTimeRead());

    CRZKDataItem c;
    c.Assign(a);  // the state only
    EXPECT_TRUE(c.IsValid());
    // Assign takes the valid state but not the kind.
    EXPECT_EQ(c.GetKind(), 0);
    c.Reset();
    EXPECT_FALSE(c.IsValid());
}

TEST(ArchBlock, BuildFromReadOutput)
{
    const std::vector<std::vector<uint8_t>> recs = {Record(Hour(2025, 3, 1, 10), 1), Record(Hour(2025, 3, 1, 9), 2),
                                                    Record(Hour(2025, 3, 1, 8), 3)};
    const QByteArray out = Slots(recs);

    CRZKDataItemArchBlock block;
    // Three slots of 2 + 32 bytes make 102 bytes. Each record keeps its own bytes and takes the
    // kind passed in.
    ASSERT_EQ(BuildArchBlock(5, out, 3, block), ARCH_BLOCK_OK);
    EXPECT_TRUE(block.IsValid());
    ASSERT_EQ(block.GetCount(), 3u);
    EXPECT_EQ(block.GetKind(), 5);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(block.GetItems()[i].GetBytes(),
                  QByteArray(reinterpret_cast<const char*>(recs[i].data()), ARCH_REC_SIZE));
        EXPECT_EQ(block.GetItems()[i].GetKind(), 5);
    }
    // The time stamp is taken from the record's first four bytes.
    EXPECT_EQ(block.GetItems()[1].GetTimeStamp().ArchText(), QStringLiteral("2025-03-01 09:00:00"));

    // Fewer records than the bytes hold: only those are taken.
    ASSERT_EQ(BuildArchBlock(3, out, 2, block), ARCH_BLOCK_OK);
    EXPECT_EQ(block.GetCount(), 2u);

    CRZKDataItemArchBlock copy;
    copy.Copy(block);
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_TRUE(copy.IsValid());
}

TEST(ArchBlock, BuildFailures)
{
    const QByteArray out = Slots({Record(Hour(2025, 3, 1, 10), 1), Record(Hour(2025, 3, 1, 9), 2)});
    CRZKDataItemArchBlock block;
    ASSERT_EQ(BuildArchBlock(5, out, 2, block), ARCH_BLOCK_OK);

    // Two slots take 68 bytes; one byte short is a format error, and the block is cleared.
    EXPECT_EQ(BuildArchBlock(5, out.left(67), 2, block), ARCH_BLOCK_BAD_FORMAT);
    EXPECT_FALSE(block.IsValid());
    EXPECT_EQ(block.GetCount(), 0u);
    EXPECT_EQ(BuildArchBlock(0, out, 2, block), ARCH_BLOCK_BAD_FORMAT);
    // Kind 2 wants 64-byte records, which 34-byte slots cannot supply.
    EXPECT_EQ(BuildArchBlock(2, out, 1, block), ARCH_BLOCK_BAD_FORMAT);  // kind 2 is 64 bytes
    EXPECT_EQ(block.GetCount(), 0u);
    // A count of 0 reports empty even when bytes are present.
    EXPECT_EQ(BuildArchBlock(5, out, 0, block), ARCH_BLOCK_EMPTY);
    EXPECT_EQ(BuildArchBlock(5, QByteArray(), 0, block), ARCH_BLOCK_EMPTY);
    EXPECT_FALSE(block.IsValid());

    EXPECT_EQ(ArchBlockErrorText(ARCH_BLOCK_BAD_FORMAT), QStringLiteral("Данные имеют ошибочный формат."));
    EXPECT_EQ(ArchBlockErrorText(ARCH_BLOCK_EMPTY),
              QStringLiteral("Доступ к данным невозможен, т.к. они не были инициализированы..."));
    EXPECT_TRUE(ArchBlockErrorText(ARCH_BLOCK_OK).isEmpty());
}

TEST(ArchBlock, DropInvalidRecordsKeepsOrderOfTheRest)
{
    const std::vector<std::vector<uint8_t>> recs = {
        Record(Hour(2024, 2, 29, 23), 1),     // leap day: stays
        Record(Hour(2024, 2, 29, 22), 2, 1),  // check byte 1
        Record(_DATE_TIME_RZK{}, 3),          // date word 0
        Record(Hour(2023, 2, 29, 5), 4),      // no such day
        Record(Hour(2024, 2, 28, 24), 5),     // hour 24
        Record(Hour(2024, 2, 28, 20, 60), 6), // minute 60
        Record(Hour(2024, 2, 28, 19), 7),     // stays
        Record(Hour(2024, 4, 31, 19), 8),     // 31 April
        Record(Hour(2024, 12, 31, 0, 59), 9), // stays
    };
    CRZKDataItemArchBlock block;
    ASSERT_EQ(BuildArchBlock(3, Slots(recs), static_cast<unsigned>(recs.size()), block), ARCH_BLOCK_OK);
    // Dropping removes records with a bad date or time or a nonzero check byte and keeps the rest
    // in their order: tags 1, 7 and 9 remain.
    block.DropInvalidRecords();
    ASSERT_EQ(block.GetCount(), 3u);
    EXPECT_EQ(block.GetItems()[0].Data()[4], 1);
    EXPECT_EQ(block.GetItems()[1].Data()[4], 7);
    EXPECT_EQ(block.GetItems()[2].Data()[4], 9);
    EXPECT_TRUE(block.IsValid());

    // Nothing usable left: the block is empty, not a valid block of no records.
    CRZKDataItemArchBlock bad;
    // Check byte 7 makes the only record unusable.
    ASSERT_EQ(BuildArchBlock(5, Slots({Record(Hour(2024, 1, 1, 1), 1, 7)}), 1, bad), ARCH_BLOCK_OK);
    bad.DropInvalidRecords();
    EXPECT_EQ(bad.GetCount(), 0u);
    EXPECT_FALSE(bad.IsValid());
}

}  // namespace
