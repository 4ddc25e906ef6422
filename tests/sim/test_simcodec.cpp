#include "sim/simcodec.h"

#include <gtest/gtest.h>

#include <string>

using dkssim::Bytes;
using dkssim::CSlaveFramer;
using dkssim::SRequest;

namespace {

Bytes B(std::initializer_list<int> v)
{
    Bytes out;
    for (int x : v)
        out.push_back(static_cast<uint8_t>(x));
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(SimCodec, GoldenFramesOfBothFramings)
{
    // Read 16 registers at 0 from address 1, as every master sends it.
    EXPECT_EQ(dkssim::EncodeFrame(false, 1, 3, B({0, 0, 0, 0x10})), B({1, 3, 0, 0, 0, 0x10, 0x44, 0x06}));
    EXPECT_EQ(dkssim::EncodeFrame(true, 1, 3, B({0, 0, 0, 0x10})), Text(":010300000010EC\r\n"));
    // An exception answer: function with bit 7, the code, CRC low byte first.
    const Bytes ex = dkssim::EncodeFrame(false, 1, 0x83, B({2}));
    ASSERT_EQ(ex.size(), 5u);
    EXPECT_EQ(dkssim::Crc16(ex.data(), 3), ex[3] | (ex[4] << 8));
    EXPECT_EQ(dkssim::Lrc(B({1, 3, 0, 0, 0, 0x10}).data(), 6), 0xEC);
}

TEST(SimCodec, RtuFramerCutsRequestsByTheirOwnLength)
{
    CSlaveFramer f(false);
    const Bytes read = dkssim::EncodeFrame(false, 1, 3, B({0x0C, 0x1C, 0, 0x20}));
    // Function 20 in this family's form: the byte count 15 counts itself (7 * 2 + 1).
    const Bytes arch = dkssim::EncodeFrame(false, 2, 20, B({15, 6, 0, 1, 0, 5, 0, 16, 6, 0, 1, 0, 4, 0, 16}));
    const Bytes write = dkssim::EncodeFrame(false, 3, 16, B({0x0C, 0x1D, 0, 1, 2, 0x12, 0x34}));
    Bytes stream = B({0xAA, 0x55});  // stray bytes before the first frame
    for (const Bytes* b : {&read, &arch, &write})
        stream.insert(stream.end(), b->begin(), b->end());
    SRequest r;
    // Fed one byte at a time: nothing is taken before it is whole.
    std::vector<SRequest> got;
    for (uint8_t byte : stream) {
        f.Feed(&byte, 1);
        while (f.Next(r))
            got.push_back(r);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].address, 1);
    EXPECT_EQ(got[0].function, 3);
    EXPECT_EQ(got[0].data, B({0x0C, 0x1C, 0, 0x20}));
    EXPECT_EQ(got[1].function, 20);
    EXPECT_EQ(got[1].data.size(), 15u);
    EXPECT_EQ(got[2].function, 16);
    EXPECT_EQ(got[2].data, B({0x0C, 0x1D, 0, 1, 2, 0x12, 0x34}));
    EXPECT_FALSE(f.HasPending());
}

TEST(SimCodec, RtuFramerDropsBadCrcAndTakesUnknownFunctionsOnSilence)
{
    CSlaveFramer f(false);
    Bytes bad = dkssim::EncodeFrame(false, 1, 3, B({0, 0, 0, 16}));
    bad.back() ^= 0xFF;
    f.Feed(bad.data(), bad.size());
    SRequest r;
    EXPECT_FALSE(f.Next(r));
    EXPECT_FALSE(f.OnSilence(r));
    EXPECT_FALSE(f.HasPending());
    EXPECT_GE(f.DroppedCount(), 1u);

    const Bytes fn4 = dkssim::EncodeFrame(false, 5, 4, B({0, 1, 0, 2}));
    f.Feed(fn4.data(), fn4.size());
    EXPECT_FALSE(f.Next(r));  // length unknown until the line is quiet
    ASSERT_TRUE(f.OnSilence(r));
    EXPECT_EQ(r.address, 5);
    EXPECT_EQ(r.function, 4);
}

TEST(SimCodec, AsciiFramerTakesLowerCaseAndDropsBadLrc)
{
    CSlaveFramer f(true);
    const Bytes s = Text("junk:010300000010ec\r\n:010300000010ED\r\n:0103000000");
    f.Feed(s.data(), s.size());
    SRequest r;
    ASSERT_TRUE(f.Next(r));
    EXPECT_EQ(r.address, 1);
    EXPECT_EQ(r.data, B({0, 0, 0, 0x10}));
    EXPECT_FALSE(f.Next(r));  // the second has a bad LRC, the third is unfinished
    const Bytes rest = Text("10EC\r\n");
    f.Feed(rest.data(), rest.size());
    ASSERT_TRUE(f.Next(r));
    EXPECT_EQ(r.function, 3);
}

}  // namespace
