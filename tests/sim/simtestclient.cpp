/*
 * Builds Modbus request frames for the simulator tests and reads their answers over one
 * descriptor, either a loopback TCP socket or a raw-mode pty. The request builders lay out
 * big-endian data fields with Put16 and pass them to the simulator's own codec, which adds
 * address, function and checksum. CLine owns the descriptor: connecting or opening first closes
 * any earlier one. Every read method rests on ReadCount, which polls with the time left until a
 * single deadline. The RTU and ASCII answer readers decide how much to read from the frame itself,
 * and RtuReadData and Reg then take register values out of a function 3 answer.
 */
#include "simtestclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

namespace {

using Clock = std::chrono::steady_clock;

// Writes a 16-bit value high byte first, the order Modbus data fields use; 0x0C1C gives 0x0C then
// 0x1C.
void Put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace

Bytes Frame(uint8_t address, uint8_t function, const Bytes& data, bool ascii)
{
    return dkssim::EncodeFrame(ascii, address, function, data);
}

// The data is start then count, four bytes; start 0 and count 16 give 00 00 00 10 before framing
// as function 3.
Bytes ReadRequest(uint8_t address, uint16_t start, uint16_t count, bool ascii)
{
    Bytes d;
    Put16(d, start);
    Put16(d, count);
    return Frame(address, 3, d, ascii);
}

// values already holds big-endian register bytes, two per register, so the register count is half
// its size; the byte count is its size, stored in a single byte.
Bytes WriteRequest(uint8_t address, uint16_t start, const Bytes& values, bool ascii)
{
    Bytes d;
    Put16(d, start);
    Put16(d, static_cast<uint16_t>(values.size() / 2));
    d.push_back(static_cast<uint8_t>(values.size()));
    d.insert(d.end(), values.begin(), values.end());
    return Frame(address, 16, d, ascii);
}

// Each record takes seven bytes: reference type 6, file 1, the record number and length 16. The
// leading byte count 7*n+1 counts itself, so two records give 15.
Bytes ArchiveRequest(uint8_t address, const std::vector<uint16_t>& records, bool ascii)
{
    Bytes d{static_cast<uint8_t>(records.size() * 7 + 1)};
    for (uint16_t r : records) {
        d.push_back(6);
        Put16(d, 1);
        Put16(d, r);
        Put16(d, 16);
    }
    return Frame(address, 20, d, ascii);
}

CLine::~CLine()
{
    Close();
}

void CLine::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

// A failed connect leaves the line closed and returns false.
bool CLine::ConnectTcp(uint16_t port)
{
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    return true;
}

bool CLine::OpenPty(const std::string& path, int baud)
{
    Close();
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    m_fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (m_fd < 0)
        return false;
    termios t{};
    tcgetattr(m_fd, &t);
    // Raw mode turns off echo, line editing and byte translation, so binary RTU frames and CR LF
    // pass unchanged.
    cfmakeraw(&t);
    // Only 9600 and 19200 are mapped; any other value, the default 115200 included, sets B115200.
    cfsetspeed(&t, baud == 9600 ? B9600 : baud == 19200 ? B19200 : B115200);
    tcsetattr(m_fd, TCSANOW, &t);
    return true;
}

bool CLine::Send(const Bytes& bytes)
{
    // A partial write counts as failure, as does a closed line.
    return m_fd >= 0 && write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

Bytes CLine::ReadCount(size_t count, std::chrono::milliseconds deadline)
{
    Bytes out;
    const auto end = Clock::now() + deadline;
    // The loop stops at count bytes, a closed line, an expired deadline, a poll timeout or error,
    // or end of file. In each case whatever arrived so far is returned.
    while (out.size() < count && m_fd >= 0) {
        // The time left is recomputed on each pass, so the whole call shares one deadline instead
        // of giving every poll the full span.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        uint8_t buf[512];
        // Reads no more than is still missing, so bytes of a following frame stay in the
        // descriptor for the next call.
        const ssize_t n = read(m_fd, buf, std::min(sizeof buf, count - out.size()));
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::string CLine::ReadUntil(const std::string& text, std::chrono::milliseconds deadline)
{
    std::string out;
    const auto end = Clock::now() + deadline;
    while (out.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            break;
        // Reads one byte at a time so nothing past the text is consumed; passing on the remaining
        // time keeps the overall deadline.
        const Bytes b = ReadCount(1, left);
        if (b.empty())
            break;
        out.push_back(static_cast<char>(b[0]));
    }
    return out;
}

Bytes CLine::ReadRtuAnswer(std::chrono::milliseconds deadline)
{
    const auto end = Clock::now() + deadline;
    auto left = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()); };
    // Address, function and one more byte fix the length: for an exception that byte is the code,
    // and for a read it is the byte count.
    Bytes out = ReadCount(3, left());
    if (out.size() < 3)
        return out;
    size_t total = 0;
    // An exception (bit 7 set) is address, function, code and CRC, 5 bytes. A function 16 answer
    // echoes start and count, 8 bytes. Otherwise the third byte counts the data, so 32 bytes for
    // 16 registers give 5+32 = 37.
    if (out[1] & 0x80)
        total = 5;
    else if (out[1] == 16)
        total = 8;
    else
        total = 5u + out[2];
    // With fewer than three bytes the partial answer was already returned; the rest shares the
    // same deadline.
    const Bytes rest = ReadCount(total - 3, left());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Bytes CLine::ReadAsciiAnswer(std::chrono::milliseconds deadline)
{
    // The result includes anything read before the colon and the CR LF itself; on timeout it is
    // whatever came.
    const std::string s = ReadUntil("\r\n", deadline);
    return Bytes(s.begin(), s.end());
}

bool CLine::WaitClosed(std::chrono::milliseconds deadline)
{
    const auto end = Clock::now() + deadline;
    // Incoming data is read and thrown away. Only a read that returns zero or an error counts as
    // closed, a quiet line until the deadline returns false, and a line that was never open
    // returns true at once.
    while (m_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        uint8_t buf[256];
        if (read(m_fd, buf, sizeof buf) <= 0)
            return true;
    }
    return true;
}

Bytes RtuReadData(const Bytes& a)
{
    // Accepts only a normal function 3 answer whose length matches its byte count, so exceptions
    // and short reads give an empty result. The two CRC bytes are dropped but not checked.
    if (a.size() < 5 || a[1] != 3 || a.size() != 5u + a[2])
        return {};
    return Bytes(a.begin() + 3, a.end() - 2);
}

uint16_t Reg(const Bytes& data, size_t index)
{
    // index counts registers, so register 2 is bytes 4 and 5; at() throws when the data is too
    // short.
    return static_cast<uint16_t>((data.at(index * 2) << 8) | data.at(index * 2 + 1));
}

}  // namespace simtest
