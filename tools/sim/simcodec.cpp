/*
 * Frames Modbus traffic for the slave side: EncodeFrame wraps address, function and data in RTU
 * form (CRC low byte first) or ASCII form (':' hex digits, LRC, CR LF). CSlaveFramer collects
 * incoming bytes through Feed and cuts requests out with Next, or, for RTU, when the line falls
 * silent through OnSilence. RTU lengths are known only for functions 3, 16 and 20; requests with
 * any other function are taken whole at silence. Bytes that do not form a valid frame are
 * discarded and counted in m_dropped.
 */
#include "sim/simcodec.h"

#include <cstdio>

namespace dkssim {

namespace {

constexpr size_t kMinRtuFrame = 4;  // address, function, two CRC bytes

int HexDigit(uint8_t c)
{
    // Either letter case is accepted; -1 marks a non-hex character.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void PutHex(Bytes& out, uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(static_cast<uint8_t>(digits[value >> 4]));
    out.push_back(static_cast<uint8_t>(digits[value & 0x0F]));
}

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t size)
{
    // Reflected CRC with start value 0xFFFF, one bit at a time, LSB first; EncodeFrame sends it
    // low byte first and TakeRtu reads it the same way.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

uint8_t Lrc(const uint8_t* data, size_t size)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    // The two's complement of the byte sum, so the bytes plus the LRC add up to 0 mod 256, which
    // NextAscii checks: bytes 01 03 give 0xFC.
    return static_cast<uint8_t>(-sum);
}

Bytes EncodeFrame(bool ascii, uint8_t address, uint8_t function, const Bytes& data)
{
    Bytes pdu;
    pdu.reserve(data.size() + 2);
    pdu.push_back(address);
    pdu.push_back(function);
    pdu.insert(pdu.end(), data.begin(), data.end());
    Bytes out;
    if (!ascii) {
        out = pdu;
        const uint16_t crc = Crc16(pdu.data(), pdu.size());
        out.push_back(static_cast<uint8_t>(crc & 0xFF));  // CRC goes low byte first
        out.push_back(static_cast<uint8_t>(crc >> 8));
        return out;
    }
    // Two hex characters per byte plus ':', two LRC digits, CR and LF.
    out.reserve(pdu.size() * 2 + 5);
    out.push_back(':');
    for (uint8_t b : pdu)
        PutHex(out, b);
    PutHex(out, Lrc(pdu.data(), pdu.size()));
    out.push_back('\r');
    out.push_back('\n');
    return out;
}

void CSlaveFramer::Feed(const uint8_t* data, size_t size)
{
    m_buffer.insert(m_buffer.end(), data, data + size);
}

bool CSlaveFramer::Next(SRequest& request)
{
    return m_ascii ? NextAscii(request) : NextRtu(request);
}

bool CSlaveFramer::TakeRtu(size_t length, SRequest& request)
{
    // length must lie between 2 and the buffer size; on a CRC mismatch the buffer is left as it
    // was.
    const uint16_t crc = Crc16(m_buffer.data(), length - 2);
    const uint16_t got = static_cast<uint16_t>(m_buffer[length - 2] | (m_buffer[length - 1] << 8));
    if (crc != got)
        return false;
    request.address = m_buffer[0];
    request.function = m_buffer[1];
    request.data.assign(m_buffer.begin() + 2, m_buffer.begin() + static_cast<long>(length) - 2);
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(length));
    return true;
}

size_t CSlaveFramer::RtuLength(size_t at) const
{
    const size_t have = m_buffer.size() - at;
    // The function byte is needed; 0 means the length is not known yet or the function has no
    // length rule.
    if (have < 2)
        return 0;
    switch (m_buffer[at + 1]) {
    // Address, function, start, count and CRC.
    case 3: return 8;
    // Seven header bytes with the byte count at offset 6, then data and CRC: writing 2 registers
    // (count 4) gives 13. For function 20, one 7-byte sub-request gives 4 + 7 = 11.
    case 16: return have < 7 ? 0 : 9u + m_buffer[at + 6];
    // This family counts the byte-count byte itself: the request data is byte-count bytes.
    case 20: return have < 3 ? 0 : 4u + m_buffer[at + 2];
    default: return 0;
    }
}

bool CSlaveFramer::NextRtu(SRequest& request)
{
    while (m_buffer.size() >= 2) {
        const size_t length = RtuLength(0);
        if (length == 0) {
            // A function of unknown length waits for silence, unless stray bytes stand in
            // front of a whole request of a known function.
            for (size_t at = 1; at + kMinRtuFrame <= m_buffer.size(); ++at) {
                // Example: AA 55 AA before an 8-byte read shows function 0x55 at the start; the
                // scan finds the read at 3 with a matching CRC, drops the three bytes and counts
                // one drop.
                const size_t len = RtuLength(at);
                if (len && at + len <= m_buffer.size() &&
                    Crc16(m_buffer.data() + at, len - 2) ==
                        (m_buffer[at + len - 2] | (m_buffer[at + len - 1] << 8))) {
                    ++m_dropped;
                    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(at));
                    return TakeRtu(len, request);
                }
            }
            return false;
        }
        // A frame of known length that is not yet complete waits for more bytes.
        if (m_buffer.size() < length)
            return false;
        if (TakeRtu(length, request))
            return true;
        // Not a frame where one seemed to start: slide by one byte (garbage before a frame).
        ++m_dropped;
        m_buffer.erase(m_buffer.begin());
    }
    return false;
}

bool CSlaveFramer::NextAscii(SRequest& request)
{
    for (;;) {
        size_t start = 0;
        // Anything before the first ':' is discarded without being counted.
        while (start < m_buffer.size() && m_buffer[start] != ':')
            ++start;
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(start));
        if (m_buffer.empty())
            return false;
        size_t end = 1;
        // Scans for CR LF; a ':' met first cuts the partial frame off, which counts as a drop.
        while (end + 1 < m_buffer.size() && !(m_buffer[end] == '\r' && m_buffer[end + 1] == '\n')) {
            if (m_buffer[end] == ':')  // a new colon starts a new frame
                break;
            ++end;
        }
        if (end < m_buffer.size() && m_buffer[end] == ':') {
            ++m_dropped;
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(end));
            continue;
        }
        if (end + 1 >= m_buffer.size())
            return false;  // no CR LF yet
        const size_t chars = end - 1;
        Bytes raw;
        // At least 6 hex digits are needed for address, function and LRC; decoding stops at the
        // first bad digit.
        bool ok = chars % 2 == 0 && chars >= 6;
        for (size_t i = 1; ok && i + 1 <= end - 1; i += 2) {
            const int hi = HexDigit(m_buffer[i]);
            const int lo = HexDigit(m_buffer[i + 1]);
            ok = hi >= 0 && lo >= 0;
            raw.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        // The frame and its CR LF are removed before the checks, so a bad frame is dropped rather
        // than retried.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(end) + 2);
        uint8_t sum = 0;
        for (uint8_t b : raw)
            sum = static_cast<uint8_t>(sum + b);
        // A correct LRC makes the sum of all raw bytes 0.
        if (!ok || sum != 0) {
            ++m_dropped;
            continue;
        }
        request.address = raw[0];
        request.function = raw[1];
        // The last raw byte is the LRC and stays out of the data.
        request.data.assign(raw.begin() + 2, raw.end() - 1);
        return true;
    }
}

bool CSlaveFramer::OnSilence(SRequest& request)
{
    // ASCII frames may pause between characters; a new ':' restarts them anyway.
    if (m_ascii || m_buffer.empty())
        return false;
    // At silence the whole buffer is tried as one frame, which is how functions without a length
    // rule get through; anything else is discarded as one drop.
    if (m_buffer.size() >= kMinRtuFrame && TakeRtu(m_buffer.size(), request))
        return true;
    ++m_dropped;
    m_buffer.clear();
    return false;
}

std::string HexText(const uint8_t* data, size_t size)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < size; ++i) {
        // buf fits a space, two digits and the terminator: bytes 01 03 FF become "01 03 FF".
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
        out += buf;
    }
    return out;
}

}  // namespace dkssim
