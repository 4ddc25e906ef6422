#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

// Modbus request and answer frames in the two serial framings (RTU with CRC-16, ASCII with
// LRC). The same frame bytes go over a serial line, a modem and a TCP stream (no MBAP).
// Frames do no I/O: a request encodes itself on construction, an answer decodes bytes given.
namespace ModBus
{

// Framing modes as stored in the network's modbus_mode.
constexpr int MODE_ASCII = 0;
constexpr int MODE_RTU = 1;

// CRC-16/MODBUS (initial 0xFFFF, reflected polynomial 0xA001).
uint16_t CRC16(const uint8_t* bytes, size_t count);
// Two's complement of the 8-bit sum.
uint8_t LRC(const uint8_t* bytes, size_t count);

// Request frame: framing mode, slave address, function code, the data after the function
// code and the encoded frame. Function code 0 marks an empty frame.
class CMBFrameBase
{
public:
    CMBFrameBase() = default;
    virtual ~CMBFrameBase() = default;
    CMBFrameBase(const CMBFrameBase&) = default;
    CMBFrameBase& operator=(const CMBFrameBase&) = default;

    // A request needs a function code and data.
    virtual bool IsValid() const;
    virtual void Clear();

    // Encodes address, function and data in the frame's framing; false leaves no frame.
    bool MakeFrame();

    int GetMode() const { return m_mode; }
    uint8_t GetAddress() const { return m_address; }
    uint8_t GetFunction() const { return m_function; }
    const std::vector<uint8_t>& Data() const { return m_data; }
    uint16_t GetDataLen() const { return static_cast<uint16_t>(m_data.size()); }
    const std::vector<uint8_t>& Frame() const { return m_frame; }
    uint16_t GetFrameLen() const { return static_cast<uint16_t>(m_frame.size()); }

protected:
    CMBFrameBase(int mode, uint8_t address, uint8_t function);
    void AppendU8(uint8_t value) { m_data.push_back(value); }
    void AppendU16(uint16_t value);

    int m_mode = MODE_RTU;
    uint8_t m_address = 0;
    uint8_t m_function = 0;
    std::vector<uint8_t> m_data;
    std::vector<uint8_t> m_frame;
};

// Base of the register read request (function 3); builds no data itself.
class CMBFrameRD : public CMBFrameBase
{
public:
    CMBFrameRD(int mode, uint8_t address);
};

// Read holding registers: start and count, both big-endian. The count is not limited.
class CMBFraneRDRegisters : public CMBFrameRD
{
public:
    CMBFraneRDRegisters(int mode, uint8_t address, uint16_t start, uint16_t count);
};

// Write multiple registers (function 16). The register bytes are copied in wire order.
// The count is limited to 123; then, when the byte length taken as an 8-bit value is less
// than twice the count, the count becomes half of that 8-bit length.
class CMBFraneWRRegisters : public CMBFrameBase
{
public:
    static constexpr uint16_t MAX_REGISTERS = 123;

    CMBFraneWRRegisters(int mode, uint8_t address, uint16_t start, uint16_t count,
                        const uint8_t* bytes, unsigned byteLength);
};

// Read file record (function 20): a byte count of 7 x n + 1 (the whole request data,
// the count byte included), then one sub-request per record: reference type 6, file
// number, record number, record length in registers. At most 36 records fit the 8-bit
// count; further record numbers are dropped.
class CMBFraneRDFileRecords : public CMBFrameBase
{
public:
    static constexpr uint8_t REFERENCE_TYPE = 6;
    static constexpr size_t MAX_RECORDS = 36;

    CMBFraneRDFileRecords(int mode, uint8_t address, uint16_t file, uint16_t recordLength,
                          const std::vector<uint16_t>& records);
};

// Length of the RTU answer these bytes begin, read from its own header: an exception answer
// is 5 bytes, answers to functions 3 and 20 are 3 + byte count + 2, to function 16 8 bytes.
// 0 while the header is not complete yet, and for every other function.
size_t RtuAnswerLength(const uint8_t* bytes, size_t count);
// The bytes are exactly one whole answer by their own header (RTU) or by ":" ... CR LF
// (ASCII), and its checksum checks. A receive may end there without waiting for silence.
bool IsCompleteAnswer(int mode, const uint8_t* bytes, size_t count);
bool IsCompleteAnswer(int mode, const QByteArray& bytes);
// Length of the whole answer these bytes begin, in the mode's characters: the RTU length, or
// for ASCII ":" and two characters for each byte of the RTU frame with a one-byte LRC in place
// of the CRC, then CR LF. 0 while it cannot be told.
size_t AnswerLength(int mode, const QByteArray& bytes);

// Answer frame, filled by ParseAnswer from the bytes received. The function code has bit 7
// cleared; data is everything between the function byte and the checksum; frame is a copy
// of the bytes (ASCII: the characters) as they came.
class CMBFrameAnswerBase : public CMBFrameBase
{
public:
    CMBFrameAnswerBase() = default;

    bool IsValid() const override;
    void Clear() override;

    // Clears the answer, then decodes the bytes in the answer's framing mode.
    bool ParseAnswer(const uint8_t* bytes, size_t count);
    bool ParseAnswer(const QByteArray& bytes);

    void SetMode(int mode) { m_mode = mode; }
    bool IsNormal() const { return m_normal; }
    uint8_t GetExceptionCode() const { return m_exceptionCode; }

private:
    bool ParseRTU(const uint8_t* bytes, size_t count);
    bool ParseASCII(const uint8_t* bytes, size_t count);
    bool Accept(const uint8_t* adu, size_t aduLength, size_t checksumLength,
                const uint8_t* received, size_t count);

    bool m_valid = false;
    bool m_normal = false;
    uint8_t m_exceptionCode = 0;
};

}  // namespace ModBus
