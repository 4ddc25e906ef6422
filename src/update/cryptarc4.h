#pragma once

#include <cstddef>
#include <cstdint>

// The ARC4 stream cipher (RC4): the standard key schedule over a 256-byte permutation, then a
// keystream XORed byte by byte from its first byte on. The two indexes carry over from one
// Process call to the next, so a stream may be handled in pieces.
class CCryptARC4
{
public:
    CCryptARC4();
    virtual ~CCryptARC4();

    // Keys the state anew with the built-in reset key.
    virtual void Reset();

    // The key schedule over `key` (its bytes repeating); both indexes back to 0. A null or
    // empty key leaves the whole state zero instead.
    void SetKey(const std::uint8_t* key, std::size_t count);
    // Enciphers or deciphers `count` bytes; `output` may be `input`. Null buffers do nothing.
    void Process(const std::uint8_t* input, std::uint8_t* output, std::size_t count);

private:
    std::uint8_t m_state[256];
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};
