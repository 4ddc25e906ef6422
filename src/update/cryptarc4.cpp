/*
 * The cipher's state lives in the object. SetKey fills it (Reset does so through the constructor),
 * and each Process call moves it on one step per byte. Running the same key over the same bytes in
 * the same order therefore gives back the input.
 */
#include "cryptarc4.h"

#include <cstring>
#include <utility>

namespace {

// Only Reset uses it; the program keys every stream it reads with its own key.
constexpr std::uint8_t RESET_KEY[2] = {0x52, 0x5a};

}  // namespace

CCryptARC4::CCryptARC4()
{
    Reset();
}

CCryptARC4::~CCryptARC4() = default;

void CCryptARC4::Reset()
{
    // sizeof gives the table's byte count.
    SetKey(RESET_KEY, sizeof RESET_KEY);
}

void CCryptARC4::SetKey(const std::uint8_t* key, std::size_t count)
{
    m_i = 0;
    m_j = 0;
    if (!key || count == 0) {
        std::memset(m_state, 0, sizeof m_state);
        return;
    }
    for (int n = 0; n < 256; ++n)
        m_state[n] = static_cast<std::uint8_t>(n);
    std::uint8_t j = 0;
    for (std::size_t n = 0; n < 256; ++n) {
        // The uint8_t cast keeps j within 0 to 255, so every sum is taken modulo 256. The key
        // bytes repeat: a 2-byte key is used 128 times.
        j = static_cast<std::uint8_t>(j + m_state[n] + key[n % count]);
        std::swap(m_state[n], m_state[j]);
    }
}

void CCryptARC4::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t count)
{
    if (!input || !output)
        return;
    for (std::size_t n = 0; n < count; ++n) {
        // m_i steps through 1 to 255, then wraps to 0.
        m_i = static_cast<std::uint8_t>(m_i + 1);
        m_j = static_cast<std::uint8_t>(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        const std::uint8_t k = m_state[static_cast<std::uint8_t>(m_state[m_i] + m_state[m_j])];
        output[n] = static_cast<std::uint8_t>(input[n] ^ k);
    }
}
