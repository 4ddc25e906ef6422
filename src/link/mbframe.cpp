/*
 * Builds Modbus request frames and recognises and decodes answer frames in RTU and ASCII framing,
 * where any mode other than MODE_ASCII is treated as RTU. Request constructors append big-endian
 * fields to m_data through AppendU8 and AppendU16, then MakeFrame wraps address, function and data
 * with a CRC16 (RTU) or with an LRC and hex text (ASCII). On receive, RtuAnswerLength and
 * AnswerLength tell from an answer's header how long it will be. IsCompleteAnswer checks that a
 * buffer is exactly one answer and runs it through a scratch CMBFrameAnswerBase, whose ParseAnswer
 * verifies the checksum and hands the decoded bytes to Accept.
 */
#include "link/mbframe.h"

#include <algorithm>
#include <limits>

namespace ModBus
{

uint16_t CRC16(const uint8_t* bytes, size_t count)
{
    // Each byte is XORed into the low byte, then eight right shifts follow, each XORing 0xA001 in
    // when a 1 bit falls out; MakeFrame sends the result low byte first.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 1u) != 0;
            crc = static_cast<uint16_t>(crc >> 1);
            if (carry)
                crc ^= 0xA001;
        }
    }
    return crc;
}

uint8_t LRC(const uint8_t* bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    // Negating the 8-bit sum makes the sum of all bytes plus the LRC 0 modulo 256, which
    // ParseASCII checks by summing everything including the LRC; for example, bytes 01 03 sum to
    // 04 and give LRC FC.
    return static_cast<uint8_t>(-sum);
}

namespace
{

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Gives -1 for any character that is not a hex digit; lower case is accepted on input although
// MakeFrame writes only upper case.
int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Frame lengths are 16-bit: the RTU frame adds 4 bytes to the data, ASCII doubles it and
// adds 9 characters.
constexpr size_t MAX_FRAME = std::numeric_limits<uint16_t>::max();

}  // namespace

// ---- requests ----------------------------------------------------------------------------

CMBFrameBase::CMBFrameBase(int mode, uint8_t address, uint8_t function)
    : m_mode(mode), m_address(address), m_function(function)
{
}

bool CMBFrameBase::IsValid() const
{
    // Function 0 or empty data fails, so a cleared frame never encodes.
    return m_function != 0 && !m_data.empty();
}

void CMBFrameBase::Clear()
{
    m_address = 0;
    m_function = 0;
    m_data.clear();
    m_frame.clear();
}

void CMBFrameBase::AppendU16(uint16_t value)
{
    m_data.push_back(static_cast<uint8_t>(value >> 8));
    m_data.push_back(static_cast<uint8_t>(value & 0xFF));
}

bool CMBFrameBase::MakeFrame()
{
    m_frame.clear();
    if (!IsValid())
        return false;

    std::vector<uint8_t> adu;
    adu.reserve(m_data.size() + 2);
    adu.push_back(m_address);
    adu.push_back(m_function);
    adu.insert(adu.end(), m_data.begin(), m_data.end());

    if (m_mode != MODE_ASCII) {
        // RTU frame length is the ADU plus two CRC bytes, kept within the 16-bit length that
        // GetFrameLen returns.
        if (adu.size() + 2 > MAX_FRAME)
            return false;
        const uint16_t crc = CRC16(adu.data(), adu.size());
        m_frame = std::move(adu);
        // The CRC goes low byte first, the order ParseRTU reads it back in.
        m_frame.push_back(static_cast<uint8_t>(crc & 0xFF));
        m_frame.push_back(static_cast<uint8_t>(crc >> 8));
        return true;
    }

    // ASCII length is a colon, two characters per ADU byte, two for the LRC and CR LF, that is 2 x
    // size + 5; a 6-byte ADU gives 17 characters.
    if (2 * adu.size() + 5 > MAX_FRAME)
        return false;
    // The LRC is taken over the binary ADU and then hex-encoded like the other bytes.
    adu.push_back(LRC(adu.data(), adu.size()));
    m_frame.reserve(2 * adu.size() + 3);
    m_frame.push_back(':');
    for (uint8_t byte : adu) {
        m_frame.push_back(static_cast<uint8_t>(HEX_DIGITS[byte >> 4]));
        m_frame.push_back(static_cast<uint8_t>(HEX_DIGITS[byte & 0x0F]));
    }
    m_frame.push_back('\r');
    m_frame.push_back('\n');
    return true;
}

CMBFrameRD::CMBFrameRD(int mode, uint8_t address) : CMBFrameBase(mode, address, 3) {}

CMBFraneRDRegisters::CMBFraneRDRegisters(int mode, uint8_t address, uint16_t start,
                                         uint16_t count)
    : CMBFrameRD(mode, address)
{
    // Example: address 1, start 0, count 10 give the ADU 01 03 00 00 00 0A, and an 8-byte RTU
    // frame once the CRC is added.
    AppendU16(start);
    AppendU16(count);
    MakeFrame();
}

CMBFraneWRRegisters::CMBFraneWRRegisters(int mode, uint8_t address, uint16_t start,
                                         uint16_t count, const uint8_t* bytes,
                                         unsigned byteLength)
    : CMBFrameBase(mode, address, 16)
{
    // Worked case: byteLength 300 is read as 44; a count of 30 needs 60 bytes, so it becomes 22,
    // while a count of 10 needing 20 stays 10.
    count = std::min(count, MAX_REGISTERS);
    // The byte count of the request is one byte, so the caller's length is read as one too.
    const uint8_t length8 = bytes ? static_cast<uint8_t>(byteLength) : 0;
    if (length8 < 2 * count)
        count = length8 / 2;
    AppendU16(start);
    AppendU16(count);
    // After clamping, the byte count is at most 246, so it fits one byte.
    AppendU8(static_cast<uint8_t>(2 * count));
    // Null bytes give length8 0 and count 0, so only start, count and a zero byte count are sent.
    if (count > 0)
        m_data.insert(m_data.end(), bytes, bytes + 2 * count);
    MakeFrame();
}

CMBFraneRDFileRecords::CMBFraneRDFileRecords(int mode, uint8_t address, uint16_t file,
                                             uint16_t recordLength,
                                             const std::vector<uint16_t>& records)
    : CMBFrameBase(mode, address, 20)
{
    // With at most 36 records, 7 x 36 + 1 = 253 still fits the byte count; with no records the
    // data is just the count byte 1, which is enough for MakeFrame.
    const size_t n = std::min(records.size(), MAX_RECORDS);
    AppendU8(static_cast<uint8_t>(7 * n + 1));
    for (size_t i = 0; i < n; ++i) {
        AppendU8(REFERENCE_TYPE);
        AppendU16(file);
        AppendU16(records[i]);
        AppendU16(recordLength);
    }
    MakeFrame();
}

// ---- the end of an answer ----

size_t RtuAnswerLength(const uint8_t* bytes, size_t count)
{
    constexpr size_t ADDRESS_FUNCTION = 2;
    constexpr size_t CRC = 2;
    if (count < ADDRESS_FUNCTION)
        return 0;
    const uint8_t function = bytes[1];
    // Bit 7 set means an exception answer of 5 bytes, whatever the function.
    if (function & 0x80)
        return ADDRESS_FUNCTION + 1 + CRC;  // the exception code
    switch (function) {
    case 3:
    case 20:
        // The byte count in the third byte decides the length; a byte count of 20 gives 25, and
        // without that byte the length is not yet known.
        return count < ADDRESS_FUNCTION + 1 ? 0 : ADDRESS_FUNCTION + 1 + bytes[2] + CRC;
    case 16:
        // The answer to function 16 echoes start and count, always 8 bytes.
        return ADDRESS_FUNCTION + 4 + CRC;  // start register and register count
    default:
        return 0;
    }
}

bool IsCompleteAnswer(int mode, const uint8_t* bytes, size_t count)
{
    if (!bytes)
        return false;
    if (mode != MODE_ASCII) {
        const size_t length = RtuAnswerLength(bytes, count);
        // The count must equal the header's length exactly, so a stray extra byte also keeps the
        // receive from ending early.
        if (length == 0 || count != length)
            return false;
    } else if (count < 2 || bytes[0] != ':' || bytes[count - 2] != '\r' || bytes[count - 1] != '\n') {
        return false;
    }
    // A scratch answer in the given mode runs the full checksum and hex checks.
    CMBFrameAnswerBase answer;
    answer.SetMode(mode);
    return answer.ParseAnswer(bytes, count);
}

bool IsCompleteAnswer(int mode, const QByteArray& bytes)
{
    return IsCompleteAnswer(mode, reinterpret_cast<const uint8_t*>(bytes.constData()),
                            static_cast<size_t>(bytes.size()));
}

size_t AnswerLength(int mode, const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto count = static_cast<size_t>(bytes.size());
    if (mode != MODE_ASCII)
        return RtuAnswerLength(data, count);
    // The header bytes that have arrived as character pairs after the colon.
    constexpr size_t HEADER = 3;
    uint8_t header[HEADER] = {};
    size_t decoded = 0;
    // Decodes up to three header bytes from whichever character pairs have fully arrived after the
    // colon.
    if (count == 0 || data[0] != ':')
        return 0;
    // 2 + 2 x decoded < count means both characters of the pair are present; for ":0103" (5
    // characters) two bytes decode, and function 3 still lacks its byte count, so the result is 0.
    for (; decoded < HEADER && 2 + 2 * decoded < count; ++decoded) {
        const int high = HexValue(data[1 + 2 * decoded]);
        const int low = HexValue(data[2 + 2 * decoded]);
        if (high < 0 || low < 0)
            return 0;
        header[decoded] = static_cast<uint8_t>(high << 4 | low);
    }
    const size_t rtu = RtuAnswerLength(header, decoded);
    // An ASCII answer carries rtu - 1 bytes (one LRC byte in place of two CRC bytes), which is 2 x
    // rtu - 2 characters plus the colon and CR LF; an exception answer (rtu 5) gives 11, the
    // minimum ParseASCII accepts.
    return rtu == 0 ? 0 : 2 * rtu + 1;
}

// ---- answers -----------------------------------------------------------------------------

bool CMBFrameAnswerBase::IsValid() const
{
    return m_valid && CMBFrameBase::IsValid();
}

void CMBFrameAnswerBase::Clear()
{
    CMBFrameBase::Clear();
    m_valid = false;
    m_normal = false;
    m_exceptionCode = 0;
}

bool CMBFrameAnswerBase::ParseAnswer(const QByteArray& bytes)
{
    return ParseAnswer(reinterpret_cast<const uint8_t*>(bytes.constData()),
                       static_cast<size_t>(bytes.size()));
}

bool CMBFrameAnswerBase::ParseAnswer(const uint8_t* bytes, size_t count)
{
    // Clearing first leaves an invalid answer on any failure; m_mode survives because Clear does
    // not touch it.
    Clear();
    if (!bytes)
        return false;
    return m_mode != MODE_ASCII ? ParseRTU(bytes, count) : ParseASCII(bytes, count);
}

bool CMBFrameAnswerBase::ParseRTU(const uint8_t* bytes, size_t count)
{
    // Five bytes is the shortest answer, an exception.
    if (count < 5 || count > MAX_FRAME)
        return false;
    // The received CRC is read low byte first and compared with the CRC of everything before it.
    const uint16_t received = static_cast<uint16_t>(bytes[count - 2] | (bytes[count - 1] << 8));
    if (CRC16(bytes, count - 2) != received)
        return false;
    return Accept(bytes, count, 2, bytes, count);
}

bool CMBFrameAnswerBase::ParseASCII(const uint8_t* bytes, size_t count)
{
    if (count < 11 || count > MAX_FRAME || bytes[0] != ':' || bytes[count - 2] != '\r'
        || bytes[count - 1] != '\n')
        return false;
    // Subtracting the colon and CR LF leaves the hex text, which must pair up.
    const size_t hexCount = count - 3;
    if (hexCount % 2 != 0)
        return false;

    std::vector<uint8_t> adu(hexCount / 2);
    uint8_t sum = 0;
    for (size_t i = 0; i < adu.size(); ++i) {
        const int high = HexValue(bytes[1 + 2 * i]);
        const int low = HexValue(bytes[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        adu[i] = static_cast<uint8_t>(high * 16 + low);
        sum = static_cast<uint8_t>(sum + adu[i]);
    }
    // The sum of the decoded bytes including the LRC must come to 0.
    if (sum != 0)
        return false;
    // checksumLength 1 drops the LRC from the data, while the frame keeps the received characters.
    return Accept(adu.data(), adu.size(), 1, bytes, count);
}

// Takes the decoded address, function and data from an ADU whose checksum passed.
bool CMBFrameAnswerBase::Accept(const uint8_t* adu, size_t aduLength, size_t checksumLength,
                                const uint8_t* received, size_t count)
{
    m_valid = true;
    m_address = adu[0];
    // Bit 7 is cleared so the function matches the request's code even for an exception.
    m_function = static_cast<uint8_t>(adu[1] & 0x7F);
    m_normal = (adu[1] & 0x80) == 0;
    // For an exception, the code is also the single byte left in the data.
    m_exceptionCode = m_normal ? 0 : adu[2];
    m_data.assign(adu + 2, adu + aduLength - checksumLength);
    m_frame.assign(received, received + count);
    return true;
}

}  // namespace ModBus
