#pragma once

#include "sim/simcodec.h"

#include <chrono>
#include <cstdint>
#include <string>

// A bare Modbus master for the simulator's own tests: builds requests byte by byte and
// reads answers from a TCP socket or a pty with a deadline.
namespace simtest {

using dkssim::Bytes;

Bytes ReadRequest(uint8_t address, uint16_t start, uint16_t count, bool ascii = false);
Bytes WriteRequest(uint8_t address, uint16_t start, const Bytes& values, bool ascii = false);
// Function 20 in this family's form: byte count 7*n+1, reference type 6, file 1, 16 registers.
Bytes ArchiveRequest(uint8_t address, const std::vector<uint16_t>& records, bool ascii = false);
Bytes Frame(uint8_t address, uint8_t function, const Bytes& data, bool ascii);

class CLine
{
public:
    ~CLine();
    bool ConnectTcp(uint16_t port);
    bool OpenPty(const std::string& path, int baud = 115200);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool Send(const Bytes& bytes);
    bool SendText(const std::string& text) { return Send(Bytes(text.begin(), text.end())); }
    // Reads until `count` bytes came or the deadline passed; returns what came.
    Bytes ReadCount(size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Reads until `text` appears in what came or the deadline passed.
    std::string ReadUntil(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // An RTU answer: reads as much as its function code and byte count say.
    Bytes ReadRtuAnswer(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // An ASCII answer: through CR LF.
    Bytes ReadAsciiAnswer(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // True when the peer closed the connection before the deadline.
    bool WaitClosed(std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    int m_fd = -1;
};

// Register data of a function 3 RTU answer (after the byte count), empty when it is none.
Bytes RtuReadData(const Bytes& answer);
uint16_t Reg(const Bytes& data, size_t index);

}  // namespace simtest
