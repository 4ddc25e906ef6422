#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The slave side of the two serial framings: checksums, cutting requests out of a byte
// stream, and encoding answers. Written apart from the program's master frames on purpose,
// so that one mistake cannot hide in both ends of a test.
namespace dkssim {

using Bytes = std::vector<uint8_t>;

uint16_t Crc16(const uint8_t* data, size_t size);
uint8_t Lrc(const uint8_t* data, size_t size);

// One decoded request: slave address, function code and the bytes after the function code.
struct SRequest
{
    uint8_t address = 0;
    uint8_t function = 0;
    Bytes data;
};

// Frame around an answer PDU (address, function, data) in RTU or ASCII form.
Bytes EncodeFrame(bool ascii, uint8_t address, uint8_t function, const Bytes& data);

// Cuts requests out of received bytes. RTU requests of functions 3, 16 and 20 end where
// their own length fields say; any other RTU request ends when the line falls silent.
// ASCII requests run from ':' to CR LF. Frames with a bad checksum are dropped silently,
// as a device on a shared line would.
class CSlaveFramer
{
public:
    explicit CSlaveFramer(bool ascii) : m_ascii(ascii) {}

    void Feed(const uint8_t* data, size_t size);
    // Next complete request, if any.
    bool Next(SRequest& request);
    // The line has been silent: RTU bytes of a function of unknown length are taken as one
    // frame when their CRC holds; any other RTU leftover is dropped.
    bool OnSilence(SRequest& request);
    bool HasPending() const { return !m_buffer.empty(); }
    // Frames dropped for a bad checksum or form (for the log).
    unsigned DroppedCount() const { return m_dropped; }

private:
    bool NextRtu(SRequest& request);
    bool NextAscii(SRequest& request);
    bool TakeRtu(size_t length, SRequest& request);
    // Length of a known RTU request starting at `at`, 0 when unknown (yet).
    size_t RtuLength(size_t at) const;

    bool m_ascii;
    Bytes m_buffer;
    unsigned m_dropped = 0;
};

// "01 03 00 00" style text of some bytes (for logs and tests).
std::string HexText(const uint8_t* data, size_t size);
inline std::string HexText(const Bytes& b) { return HexText(b.data(), b.size()); }

}  // namespace dkssim
