/*
 * Answers requests handed over by the scripted peer. Each request is checked and stripped of its
 * RTU CRC or ASCII LRC, then its function is served from the register map or the archive-record
 * generator. The answer is framed the same way the request came. Hooks are copied under the mutex
 * and called outside it, so a hook may call SetRegisters or GetRegisters. Each served read, write
 * and file request is logged for the test.
 */
#include "support/regpeer.h"

#include <cstdio>
#include <string>

namespace dks_test
{

namespace
{

// Modbus RTU CRC-16, processed one byte at a time; DecodeRequest compares it with the frame's last
// two bytes read low byte first.
uint16_t Crc16(const uint8_t* p, size_t n)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// at() throws past the end, so callers check sizes first.
uint16_t Be16(const Bytes& b, size_t off) { return static_cast<uint16_t>((b.at(off) << 8) | b.at(off + 1)); }

// The address, function and data of a request, or empty when it does not decode.
Bytes DecodeRequest(const Bytes& raw, bool& ascii)
{
    ascii = !raw.empty() && raw[0] == ':';
    if (!ascii) {
        // RTU needs at least address, function and two CRC bytes, and the CRC over all but the
        // last two bytes must match them.
        if (raw.size() < 4 || Crc16(raw.data(), raw.size() - 2) != (raw[raw.size() - 2] | (raw.back() << 8)))
            return {};
        return Bytes(raw.begin(), raw.end() - 2);
    }
    // ASCII is ':' plus an even number of hex digits plus CR LF; at least 9 bytes means at least 3
    // decoded bytes, for example ':' + 6 digits + CR LF.
    if (raw.size() < 9 || raw[raw.size() - 2] != '\r' || raw.back() != '\n' || (raw.size() - 3) % 2 != 0)
        return {};
    Bytes adu;
    uint8_t sum = 0;
    // Each pair of hex digits becomes one byte; in an intact frame, all bytes including the LRC
    // sum to 0 modulo 256.
    for (size_t i = 1; i + 2 < raw.size(); i += 2) {
        const std::string pair(raw.begin() + static_cast<long>(i), raw.begin() + static_cast<long>(i) + 2);
        const auto v = static_cast<uint8_t>(std::stoul(pair, nullptr, 16));
        adu.push_back(v);
        sum = static_cast<uint8_t>(sum + v);
    }
    if (sum != 0 || adu.size() < 3)
        return {};
    adu.pop_back();  // LRC
    return adu;
}

}  // namespace

RegPeer::RegPeer(ScriptedPeer& peer)
{
    // The peer keeps a handler that points at this object, so this RegPeer must outlive the
    // requests the peer handles.
    peer.SetHandler([this](const Bytes& request) { return Answer(request); });
}

void RegPeer::SetRegisters(uint16_t start, const Bytes& bytes)
{
    std::lock_guard lock(m_mutex);
    // Pairs are packed high byte first into consecutive registers; an odd trailing byte is
    // dropped, and register numbers wrap past 65535.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        m_regs[static_cast<uint16_t>(start + i / 2)] = static_cast<uint16_t>((bytes[i] << 8) | bytes[i + 1]);
}

Bytes RegPeer::GetRegisters(uint16_t start, uint16_t count) const
{
    std::lock_guard lock(m_mutex);
    Bytes out;
    for (uint16_t r = 0; r < count; ++r) {
        const auto it = m_regs.find(static_cast<uint16_t>(start + r));
        // Registers never set read as 0.
        const uint16_t v = it == m_regs.end() ? 0 : it->second;
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

void RegPeer::SetText(uint16_t start, uint16_t count, const std::string& text)
{
    // Text longer than count × 2 bytes is cut off.
    Bytes b(count * 2u, ' ');
    for (size_t i = 0; i < text.size() && i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(text[i]);
    SetRegisters(start, b);
}

void RegPeer::SetReadHook(ReadHook hook)
{
    std::lock_guard lock(m_mutex);
    m_readHook = std::move(hook);
}

void RegPeer::SetExceptionHook(ExceptionHook hook)
{
    std::lock_guard lock(m_mutex);
    m_exceptionHook = std::move(hook);
}

void RegPeer::SetRecordHook(RecordHook hook)
{
    std::lock_guard lock(m_mutex);
    m_recordHook = std::move(hook);
}

void RegPeer::SetAnswerHook(AnswerHook hook)
{
    std::lock_guard lock(m_mutex);
    m_answerHook = std::move(hook);
}

std::vector<RegPeer::SWrite> RegPeer::Writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::vector<RegPeer::SFileRequest> RegPeer::FileRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_fileRequests;
}

std::vector<std::pair<uint16_t, uint16_t>> RegPeer::Reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

Bytes RegPeer::DefaultRecord(uint16_t record, uint16_t length)
{
    Bytes b(length * 2u, 0);
    // Bytes from index 6 on get record × 3 + index modulo 256; for example, record 2 gives byte 6
    // = 12 and byte 7 = 13.
    for (size_t i = 6; i + 1 < b.size(); ++i)
        b[i] = static_cast<uint8_t>(record * 3 + i);
    // Date word 2025-01-(1 + record / 24 % 28), time word hour record % 24: device order, date first.
    const auto date = static_cast<uint16_t>((25 << 9) | (1 << 5) | (1 + record / 24 % 28));
    // Example: record 30 gives date 0x3222 (day 1 + 30 / 24 % 28 = 2) and time 6 << 11 = 0x3000.
    const auto time = static_cast<uint16_t>((record % 24) << 11);
    // Records shorter than three registers get no header, and the pattern loop has not run for
    // them either, so they stay all zero.
    if (b.size() >= 6) {
        b[0] = static_cast<uint8_t>(date >> 8);
        b[1] = static_cast<uint8_t>(date);
        b[2] = static_cast<uint8_t>(time >> 8);
        b[3] = static_cast<uint8_t>(time);
        b[4] = static_cast<uint8_t>(record >> 8);
        b[5] = static_cast<uint8_t>(record);
    }
    // The last byte is forced to 0, overwriting whatever pattern or header byte sat there.
    if (!b.empty())
        b.back() = 0;
    return b;
}

std::optional<Bytes> RegPeer::Payload(uint8_t function, const Bytes& pdu)
{
    // pdu: the request data after the function code.
    if (function == 3 && pdu.size() >= 4) {
        const uint16_t start = Be16(pdu, 0);
        const uint16_t count = Be16(pdu, 2);
        std::optional<Bytes> regs;
        ReadHook hook;
        {
            std::lock_guard lock(m_mutex);
            // The read is logged before the hook runs, so Reads also lists reads that a hook
            // answered.
            m_reads.emplace_back(start, count);
            hook = m_readHook;
        }
        if (hook)
            regs = hook(start, count);
        if (!regs)
            regs = GetRegisters(start, count);
        // Answer data: one byte count, then the register bytes, whether they came from the hook or
        // the map.
        Bytes out{static_cast<uint8_t>(regs->size())};
        out.insert(out.end(), regs->begin(), regs->end());
        return out;
    }
    if (function == 16 && pdu.size() >= 5) {
        const uint16_t start = Be16(pdu, 0);
        const uint16_t count = Be16(pdu, 2);
        // Values start after start, count and the byte count at offset 4; everything from offset 5
        // to the end is stored.
        Bytes bytes(pdu.begin() + 5, pdu.end());
        SetRegisters(start, bytes);
        std::lock_guard lock(m_mutex);
        m_writes.push_back({start, count, bytes});
        // The echo is the first four data bytes: start and count.
        return Bytes(pdu.begin(), pdu.begin() + 4);
    }
    if (function == 20 && !pdu.empty()) {
        SFileRequest req;
        Bytes out{0};
        RecordHook hook;
        {
            std::lock_guard lock(m_mutex);
            hook = m_recordHook;
        }
        // Each 7-byte sub-request holds a reference type, file, record and length. Each is
        // answered with a length byte (record size + 1), reference type 6 and the record. Example:
        // one record of length 2 gives {6, 5, 6, 4 bytes}.
        for (size_t off = 1; off + 7 <= pdu.size(); off += 7) {
            // Only the last file and length survive in the log, while every record number is kept.
            req.file = Be16(pdu, off + 1);
            const uint16_t record = Be16(pdu, off + 3);
            req.length = Be16(pdu, off + 5);
            req.records.push_back(record);
            const Bytes rec = hook ? hook(record, req.length) : DefaultRecord(record, req.length);
            out.push_back(static_cast<uint8_t>(rec.size() + 1));
            out.push_back(6);
            out.insert(out.end(), rec.begin(), rec.end());
        }
        out[0] = static_cast<uint8_t>(out.size() - 1);
        std::lock_guard lock(m_mutex);
        m_fileRequests.push_back(req);
        return out;
    }
    return std::nullopt;
}

PeerReply RegPeer::Answer(const Bytes& request)
{
    bool ascii = false;
    const Bytes adu = DecodeRequest(request, ascii);
    // Frames that do not decode, or lack an address and function, get no answer at all.
    if (adu.size() < 2)
        return PeerReply::Silence();
    const uint8_t address = adu[0];
    const uint8_t function = adu[1];
    const Bytes pdu(adu.begin() + 2, adu.end());

    ExceptionHook exHook;
    AnswerHook ansHook;
    {
        std::lock_guard lock(m_mutex);
        exHook = m_exceptionHook;
        ansHook = m_answerHook;
    }
    const uint16_t start = pdu.size() >= 2 ? Be16(pdu, 0) : 0;
    Bytes payload;
    uint8_t fn = function;
    // For function 20 the hook gets start 0, since that data does not begin with a register
    // number.
    const uint8_t exception = exHook ? exHook(function, function == 20 ? 0 : start) : 0;
    // An exception answer sets the function's top bit and carries only the code; Payload is
    // skipped, so nothing is logged as a read, write or file request.
    if (exception != 0) {
        fn = static_cast<uint8_t>(function | 0x80);
        payload = {exception};
    } else {
        std::optional<Bytes> p = Payload(function, pdu);
        if (!p) {
            // An unsupported function, or one with too little data, gets exception code 1.
            fn = static_cast<uint8_t>(function | 0x80);
            payload = {1};
        } else {
            payload = std::move(*p);
            // The answer hook may edit or shorten the payload before the checksum is added.
            if (ansHook)
                ansHook(function, payload);
        }
    }
    Bytes answer{address, fn};
    answer.insert(answer.end(), payload.begin(), payload.end());
    // The address is echoed, and the framing follows the request.
    return PeerReply::Send(ascii ? AsciiFrame(answer) : RtuFrame(answer));
}

}  // namespace dks_test
