#pragma once

#include "support/scriptedpeer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace dks_test
{

// A regulator for tests, played by a scripted peer: holding registers (read with function 3,
// written with function 16) and an hourly archive file (function 20), answering in the framing
// the request came in (RTU or ASCII). Its request decoding is its own, so that a fault in the
// program's frames cannot hide behind the same fault here. Hooks let a test change what is read
// at a register range (a clock that moves, a record number that changes), answer with an
// exception, or cut an answer short.
class RegPeer
{
public:
    struct SWrite
    {
        uint16_t start = 0;
        uint16_t count = 0;
        Bytes bytes;  // register bytes as sent (device order)
    };
    struct SFileRequest
    {
        uint16_t file = 0;
        uint16_t length = 0;
        std::vector<uint16_t> records;
    };
    // Bytes for a read of `count` registers at `start`; nullopt: the register map answers.
    using ReadHook = std::function<std::optional<Bytes>(uint16_t start, uint16_t count)>;
    // The exception code for a request (function, start register or 0), or 0 for a normal answer.
    using ExceptionHook = std::function<uint8_t(uint8_t function, uint16_t start)>;
    // The 2 × length bytes of archive record `record` in device order.
    using RecordHook = std::function<Bytes(uint16_t record, uint16_t length)>;
    // May change the answer's bytes after the function code before the checksum is added.
    using AnswerHook = std::function<void(uint8_t function, Bytes& payload)>;

    explicit RegPeer(ScriptedPeer& peer);

    // Register bytes in device order (high byte first) starting at a register.
    void SetRegisters(uint16_t start, const Bytes& bytes);
    Bytes GetRegisters(uint16_t start, uint16_t count) const;
    // A text area (identification, serial number): characters padded with blanks to count × 2.
    void SetText(uint16_t start, uint16_t count, const std::string& text);

    void SetReadHook(ReadHook hook);
    void SetExceptionHook(ExceptionHook hook);
    void SetRecordHook(RecordHook hook);
    void SetAnswerHook(AnswerHook hook);

    std::vector<SWrite> Writes() const;
    std::vector<SFileRequest> FileRequests() const;
    // Register reads as (start, count), in order.
    std::vector<std::pair<uint16_t, uint16_t>> Reads() const;

    // The record bytes RegPeer sends when no hook is set: byte 4..5 hold the record number,
    // bytes 0..3 a packed hour derived from it, the rest a pattern; check byte 0.
    static Bytes DefaultRecord(uint16_t record, uint16_t length);

private:
    PeerReply Answer(const Bytes& request);
    std::optional<Bytes> Payload(uint8_t function, const Bytes& pdu);

    mutable std::mutex m_mutex;
    std::map<uint16_t, uint16_t> m_regs;
    ReadHook m_readHook;
    ExceptionHook m_exceptionHook;
    RecordHook m_recordHook;
    AnswerHook m_answerHook;
    std::vector<SWrite> m_writes;
    std::vector<SFileRequest> m_fileRequests;
    std::vector<std::pair<uint16_t, uint16_t>> m_reads;
};

}  // namespace dks_test
