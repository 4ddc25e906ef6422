/*
 * Checks the RC4 cipher object against known vectors and on how its stream behaves: fed in pieces,
 * processed in place, rekeyed, given a null key or given null buffers. Each test keys a fresh
 * CCryptARC4 with SetKey() and then calls Process() one or more times; the expected bytes always
 * come from Vectors().
 */
#include "update/cryptarc4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Reads two hex digits at a time, with no blanks allowed, and drops a trailing odd digit: "abc"
// gives the single byte ab.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Keys a new object on every call, so the output is always the start of the keystream. That is why
// ciphering the cipher text again gives back the plain text in PublishedVectors.
Bytes Cipher(const Bytes& key, const Bytes& input)
{
    CCryptARC4 rc4;
    rc4.SetKey(key.data(), key.size());
    Bytes out(input.size());
    rc4.Process(input.data(), out.data(), input.size());
    return out;
}

struct SVector
{
    const char* name;
    Bytes key;
    Bytes plain;
    Bytes cipher;
};

// Published RC4 test vectors: the three classic text examples and the first 32 keystream bytes
// of RFC 6229 for the 40-bit and 128-bit keys 01 02 03 ...
const std::vector<SVector>& Vectors()
{
    static const std::vector<SVector> vectors = {
        {"Key", FromText("Key"), FromText("Plaintext"), FromHex("bbf316e8d940af0ad3")},
        {"Wiki", FromText("Wiki"), FromText("pedia"), FromHex("1021bf0420")},
        {"Secret", FromText("Secret"), FromText("Attack at dawn"), FromHex("4543cb48deea40ac797757fb1333")},
        {"Rfc6229Key40", FromHex("0102030405"), Bytes(32, 0),
         FromHex("b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919")},
        {"Rfc6229Key128", FromHex("0102030405060708090a0b0c0d0e0f10"), Bytes(32, 0),
         FromHex("9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c")},
    };
    return vectors;
}

TEST(CryptARC4, PublishedVectors)
{
    for (const SVector& v : Vectors()) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Cipher(v.key, v.plain), v.cipher);
        EXPECT_EQ(Cipher(v.key, v.cipher), v.plain);
    }
}

TEST(CryptARC4, StreamInPiecesAndInPlaceMatchesWhole)
{
    // The 14-byte "Attack at dawn" vector is cut into pieces of 1, 0, 6 and 7 bytes, with source
    // and target the same buffer. A zero-length call must not move the stream.
    const SVector& v = Vectors()[2];
    CCryptARC4 rc4;
    rc4.SetKey(v.key.data(), v.key.size());
    Bytes buffer = v.plain;
    rc4.Process(buffer.data(), buffer.data(), 1);
    rc4.Process(buffer.data() + 1, buffer.data() + 1, 0);
    rc4.Process(buffer.data() + 1, buffer.data() + 1, 6);
    rc4.Process(buffer.data() + 7, buffer.data() + 7, buffer.size() - 7);
    EXPECT_EQ(buffer, v.cipher);
}

TEST(CryptARC4, SetKeyStartsTheStreamAnew)
{
    const SVector& v = Vectors()[0];
    CCryptARC4 rc4;
    Bytes out(v.plain.size());
    rc4.SetKey(v.key.data(), v.key.size());
    rc4.Process(v.plain.data(), out.data(), 4);
    // Four keystream bytes were already used. The result matches only if keying again resets the
    // stream to its start.
    rc4.SetKey(v.key.data(), v.key.size());
    rc4.Process(v.plain.data(), out.data(), out.size());
    EXPECT_EQ(out, v.cipher);
}

TEST(CryptARC4, NullKeyZeroesTheStateSoTheStreamIsAllZero)
{
    const Bytes data = FromText("feed");
    for (std::size_t count : {std::size_t{0}, std::size_t{5}}) {
        CCryptARC4 rc4;
        // Covers both a zero-length key with real data and a five-byte count with a null pointer.
        // Either way the output must equal the input.
        rc4.SetKey(count ? nullptr : data.data(), count);
        Bytes out(data.size());
        rc4.Process(data.data(), out.data(), data.size());
        EXPECT_EQ(out, data) << "key count " << count;
    }
}

TEST(CryptARC4, NullBuffersLeaveTheStreamWhereItWas)
{
    const SVector& v = Vectors()[1];
    CCryptARC4 rc4;
    rc4.SetKey(v.key.data(), v.key.size());
    Bytes out(v.plain.size());
    // Each call with a null source or null target asks for 3 bytes, and neither may use up
    // keystream. Otherwise the final full run would be shifted.
    rc4.Process(nullptr, out.data(), 3);
    rc4.Process(v.plain.data(), nullptr, 3);
    rc4.Process(v.plain.data(), out.data(), out.size());
    EXPECT_EQ(out, v.cipher);
}

}  // namespace
