/*
 * Checks the ModBus frame classes byte for byte: the CRC16 and LRC helpers, request layouts in RTU
 * and ASCII framing, how write and file-record requests clip their counts to 8-bit length fields,
 * and how CMBFrameAnswerBase parses or rejects answers. Built requests are read back through
 * Frame, Data and the length getters. An answer is filled by ParseAnswer, after SetMode selects
 * ASCII, and then read through IsValid, IsNormal and the field getters. The last test feeds
 * request frames to the answer parser to show both sides agree on the layout.
 */
#include "link/mbframe.h"
#include "support/scriptedpeer.h"

#include <gtest/gtest.h>

#include <string>

using namespace ModBus;
using dks_test::Bytes;
using dks_test::HexBytes;
using dks_test::TextBytes;
using dks_test::ToHex;

namespace
{

// Renders the whole frame, checksum included, as spaced hex for comparison with golden strings.
std::string FrameHex(const CMBFrameBase& frame)
{
    return ToHex(frame.Frame());
}

// Copies the frame bytes into a string, which suits ASCII-mode frames made of printable characters
// and CR LF.
std::string FrameText(const CMBFrameBase& frame)
{
    return std::string(frame.Frame().begin(), frame.Frame().end());
}

}  // namespace

TEST(MBFrameChecksum, CrcAndLrcOfKnownFrames)
{
    const Bytes adu = HexBytes("01 03 00 00 00 10");
    // 0x0644 is sent low byte first, which is why the RTU frame below ends 44 06.
    EXPECT_EQ(CRC16(adu.data(), adu.size()), 0x0644);
    // The LRC is the two's complement of the byte sum: 01+03+00+00+00+10 = 0x14, and 0x100-0x14 =
    // 0xEC.
    EXPECT_EQ(LRC(adu.data(), adu.size()), 0xEC);
    const Bytes empty;
    // With no input bytes, the CRC stays at its starting value 0xFFFF.
    EXPECT_EQ(CRC16(empty.data(), 0), 0xFFFF);
}

TEST(MBFrameRequest, ReadRegistersGoldenBytes)
{
    CMBFraneRDRegisters rtu(MODE_RTU, 1, 0, 16);
    EXPECT_EQ(FrameHex(rtu), "01 03 00 00 00 10 44 06");
    EXPECT_EQ(rtu.GetFrameLen(), 8);
    EXPECT_EQ(rtu.GetFunction(), 3);
    EXPECT_EQ(ToHex(rtu.Data()), "00 00 00 10");

    CMBFraneRDRegisters ascii(MODE_ASCII, 1, 0, 16);
    EXPECT_EQ(FrameText(ascii), ":010300000010EC\r\n");
    // 4 data bytes become 8 hex digits. The other 9 characters are the colon, address (2),
    // function (2), LRC (2), CR and LF, giving 17.
    EXPECT_EQ(ascii.GetFrameLen(), 2 * 4 + 9);
}

TEST(MBFrameRequest, ReadRegistersBigEndianFieldsAndUnlimitedCount)
{
    CMBFraneRDRegisters req(MODE_RTU, 0x11, 3100, 300);
    // Start 3100 = 0x0C1C and count 300 = 0x012C, each high byte first. The count of 300 goes out
    // unclipped.
    EXPECT_EQ(ToHex(req.Data()), "0C 1C 01 2C");
    EXPECT_EQ(req.GetAddress(), 0x11);
    // Any nonzero mode is RTU.
    CMBFraneRDRegisters odd(7, 1, 0, 16);
    EXPECT_EQ(FrameHex(odd), "01 03 00 00 00 10 44 06");
}

// Sent registers are the smallest of the requested count, 123, and the byte length taken as 8 bits
// divided by 2. For example, 260 becomes 4, so 2 registers are sent. Data is start address (2
// bytes), count (2), byte count (1), then the registers, so its length is 5 + 2·sent.
TEST(MBFrameRequest, WriteRegistersLimits)
{
    struct Case
    {
        uint16_t count;
        unsigned byteLength;
        uint16_t sentCount;
    } cases[] = {
        {2, 4, 2},       // exact
        {130, 255, 123}, // limited to 123 first (246 bytes fit the 8-bit length)
        {4, 6, 3},       // only 6 bytes: 3 registers
        {4, 7, 3},       // odd length: remainder dropped
        {3, 260, 2},     // 260 taken as 8 bits is 4: 2 registers
        {5, 0, 0},       // no bytes at all
    };
    // Bytes numbered by position, so the equality check shows the registers are copied from the
    // start of the source, unchanged and in order.
    Bytes source(300);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", bytes " << c.byteLength);
        CMBFraneWRRegisters req(MODE_RTU, 5, 0x0102, c.count, source.data(), c.byteLength);
        ASSERT_EQ(req.GetDataLen(), 5 + 2 * c.sentCount);
        const Bytes& d = req.Data();
        EXPECT_EQ(d[0], 0x01);
        EXPECT_EQ(d[1], 0x02);
        EXPECT_EQ((d[2] << 8) | d[3], c.sentCount);
        EXPECT_EQ(d[4], 2 * c.sentCount);
        EXPECT_TRUE(std::equal(d.begin() + 5, d.end(), source.begin()));
        EXPECT_EQ(req.GetFunction(), 16);
        // RTU adds address, function and two CRC bytes around the data.
        EXPECT_EQ(req.GetFrameLen(), req.GetDataLen() + 4);
    }
}

TEST(MBFrameRequest, WriteRegistersFrame)
{
    const Bytes regs = HexBytes("00 0A 01 02");
    CMBFraneWRRegisters rtu(MODE_RTU, 1, 1, 2, regs.data(), 4);
    EXPECT_EQ(FrameHex(rtu), "01 10 00 01 00 02 04 00 0A 01 02 92 30");
    CMBFraneWRRegisters ascii(MODE_ASCII, 1, 1, 2, regs.data(), 4);
    EXPECT_EQ(FrameText(ascii), ":01100001000204000A0102DB\r\n");
}

// Each record is 7 bytes: reference type 06, file 00 01, record number, and length 00 10. Seven
// records give 49 bytes. The leading count byte covers the whole data, itself included, so it
// reads 50. 891 = 0x037B comes first and 885 = 0x0375 comes last.
TEST(MBFrameRequest, FileRecordsByteCountIsWholeData)
{
    std::vector<uint16_t> records = {891, 890, 889, 888, 887, 886, 885};
    CMBFraneRDFileRecords req(MODE_RTU, 1, 1, 16, records);
    EXPECT_EQ(req.GetFunction(), 20);
    ASSERT_EQ(req.GetDataLen(), 50);
    EXPECT_EQ(req.Data()[0], 50);
    EXPECT_EQ(ToHex(Bytes(req.Data().begin() + 1, req.Data().begin() + 8)),
              "06 00 01 03 7B 00 10");
    EXPECT_EQ(ToHex(Bytes(req.Data().end() - 7, req.Data().end())), "06 00 01 03 75 00 10");

    CMBFraneRDFileRecords one(MODE_RTU, 1, 1, 16, {5});
    EXPECT_EQ(FrameHex(one), "01 14 08 06 00 01 00 05 00 10 95 69");

    // The count byte is 8 bits: 36 records are the most one request carries.
    CMBFraneRDFileRecords many(MODE_RTU, 1, 1, 16, std::vector<uint16_t>(40, 1));
    // 36·7+1 = 253 fits the count byte, while 37 records would need 260. The remaining 4 records
    // are left out.
    EXPECT_EQ(many.GetDataLen(), 7 * 36 + 1);
    EXPECT_EQ(many.Data()[0], 253);
}

TEST(MBFrameRequest, EmptyFrameIsInvalidAndMakesNoFrame)
{
    CMBFrameBase empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.MakeFrame());
    EXPECT_EQ(empty.GetFrameLen(), 0);

    CMBFraneRDRegisters req(MODE_RTU, 1, 0, 16);
    // Clear resets the address and lengths as well as the bytes, leaving an invalid frame.
    req.Clear();
    EXPECT_FALSE(req.IsValid());
    EXPECT_EQ(req.GetFrameLen(), 0);
    EXPECT_EQ(req.GetDataLen(), 0);
    EXPECT_EQ(req.GetAddress(), 0);
}

TEST(MBFrameAnswer, RtuNormalAndException)
{
    CMBFrameAnswerBase ans;
    const Bytes normal = dks_test::RtuFrame(HexBytes("01 03 04 00 0A 01 02"));
    ASSERT_TRUE(ans.ParseAnswer(normal.data(), normal.size()));
    EXPECT_TRUE(ans.IsValid());
    EXPECT_TRUE(ans.IsNormal());
    EXPECT_EQ(ans.GetAddress(), 1);
    EXPECT_EQ(ans.GetFunction(), 3);
    EXPECT_EQ(ans.GetExceptionCode(), 0);
    EXPECT_EQ(ToHex(ans.Data()), "04 00 0A 01 02");
    EXPECT_EQ(ans.Frame(), normal);

    const Bytes exception = dks_test::RtuFrame(HexBytes("01 83 02"));
    ASSERT_TRUE(ans.ParseAnswer(exception.data(), exception.size()));
    EXPECT_TRUE(ans.IsValid());
    EXPECT_FALSE(ans.IsNormal());
    // Exception function 0x83 reports as function 3 with the high bit cleared. Data then holds
    // only the exception code, while Frame keeps the full received bytes.
    EXPECT_EQ(ans.GetFunction(), 3);
    EXPECT_EQ(ans.GetExceptionCode(), 2);
    EXPECT_EQ(ToHex(ans.Data()), "02");
}

// Each of these must fail and leave no data: CRC bytes in the wrong order, one data bit flipped, a
// 4-byte frame whose CRC is right but is too short, and no bytes at all.
TEST(MBFrameAnswer, RtuRejects)
{
    const Bytes good = dks_test::RtuFrame(HexBytes("01 03 02 12 34"));
    Bytes swapped = good;
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    Bytes flipped = good;
    flipped[3] ^= 0x01;
    const Bytes shortOne = dks_test::RtuFrame(HexBytes("01 03"));  // 4 bytes, CRC right
    for (const Bytes& bad : {swapped, flipped, shortOne, Bytes{}}) {
        SCOPED_TRACE(ToHex(bad));
        CMBFrameAnswerBase ans;
        EXPECT_FALSE(ans.ParseAnswer(bad.data(), bad.size()));
        EXPECT_FALSE(ans.IsValid());
        EXPECT_EQ(ans.GetDataLen(), 0);
    }
}

TEST(MBFrameAnswer, AsciiParse)
{
    CMBFrameAnswerBase ans;
    ans.SetMode(MODE_ASCII);
    const Bytes upper = dks_test::AsciiFrame(HexBytes("01 03 02 AB CD"));
    ASSERT_TRUE(ans.ParseAnswer(upper.data(), upper.size()));
    EXPECT_TRUE(ans.IsNormal());
    EXPECT_EQ(ToHex(ans.Data()), "02 AB CD");
    EXPECT_EQ(ans.Frame(), upper);

    std::string lower(upper.begin(), upper.end());
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Bytes lowerBytes = TextBytes(lower);
    // Lowercase hex digits decode to the same bytes as uppercase.
    ASSERT_TRUE(ans.ParseAnswer(lowerBytes.data(), lowerBytes.size()));
    EXPECT_EQ(ToHex(ans.Data()), "02 AB CD");

    // LRC check: 01+83+02 = 0x86, and 0x100-0x86 = 0x7A.
    const Bytes exception = TextBytes(":0183027A\r\n");
    ASSERT_TRUE(ans.ParseAnswer(exception.data(), exception.size()));
    EXPECT_FALSE(ans.IsNormal());
    EXPECT_EQ(ans.GetExceptionCode(), 2);
}

TEST(MBFrameAnswer, AsciiRejects)
{
    const char* bad[] = {
        ":0183027A\r",       // no line feed
        "0183027A00\r\n",    // no colon
        ":0183027\r\n",      // too short
        ":01830207A\r\n",    // odd count of digits
        ":0183027B\r\n",     // LRC wrong
        ":0183027G\r\n",     // not a hexadecimal digit
        ":01 83027A\r\n",    // blank inside a pair
        ":0183027A\n\r",     // line end reversed
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        CMBFrameAnswerBase ans;
        ans.SetMode(MODE_ASCII);
        const Bytes bytes = TextBytes(text);
        EXPECT_FALSE(ans.ParseAnswer(bytes.data(), bytes.size()));
        EXPECT_FALSE(ans.IsValid());
    }
}

// A failed parse also clears the fields of the earlier good answer, so callers cannot read stale
// values.
TEST(MBFrameAnswer, ParseClearsEarlierAnswer)
{
    CMBFrameAnswerBase ans;
    const Bytes exception = dks_test::RtuFrame(HexBytes("01 83 02"));
    ASSERT_TRUE(ans.ParseAnswer(exception.data(), exception.size()));
    const Bytes garbage = HexBytes("01 02 03 04 05");
    EXPECT_FALSE(ans.ParseAnswer(garbage.data(), garbage.size()));
    EXPECT_FALSE(ans.IsValid());
    EXPECT_FALSE(ans.IsNormal());
    EXPECT_EQ(ans.GetExceptionCode(), 0);
    EXPECT_EQ(ans.GetFunction(), 0);
}

TEST(MBFrameAnswer, RoundTripOfRequestFramesAsAnswers)
{
    // A request frame decodes as an answer with the same fields in both framings.
    for (int mode : {MODE_RTU, MODE_ASCII}) {
        // Start 1100 and count 94 go through both framings. The parsed Data must equal the
        // request's own Data.
        CMBFraneRDRegisters req(mode, 0x2A, 1100, 94);
        CMBFrameAnswerBase ans;
        ans.SetMode(mode);
        ASSERT_TRUE(ans.ParseAnswer(req.Frame().data(), req.Frame().size()));
        EXPECT_EQ(ans.GetAddress(), 0x2A);
        EXPECT_EQ(ans.GetFunction(), 3);
        EXPECT_EQ(ans.Data(), req.Data());
    }
}
