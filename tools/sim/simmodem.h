#pragma once

#include "sim/simcodec.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace dkssim {

enum class EDialOutcome { Connect, Busy, NoCarrier, NoDialtone, Silent };
bool ParseDialOutcome(const std::string& text, EDialOutcome& outcome);

struct SModemConfig
{
    int dialDelayMs = 500;   // from ATD to its result
    int guardMs = 500;       // silence around "+++"
    EDialOutcome defaultOutcome = EDialOutcome::Connect;
    std::map<std::string, EDialOutcome> outcomes;  // dialled number -> outcome
};

// A Hayes modem in front of the devices: command mode with AT commands, dialling with a
// delay and a result per number, data mode that passes bytes through, "+++" with guard
// times back to command mode, ATH to hang up.
class CHayesModem
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CHayesModem(SModemConfig config) : m_config(std::move(config)) {}

    // Bytes from the line: what the modem says back goes to `reply`, what is meant for the
    // devices (data mode) to `data`.
    void Receive(const uint8_t* bytes, size_t size, Clock::time_point now, Bytes& reply, Bytes& data);
    // Timed events: dial results and the end of the escape guard time.
    void Tick(Clock::time_point now, Bytes& reply, Bytes& data);
    std::optional<Clock::time_point> NextDeadline() const;
    // The carrier is lost (a dropped connection): NO CARRIER, back to command mode.
    void DropCarrier(Bytes& reply);
    // The line was closed (DTR off): hang up quietly.
    void LineClosed();
    bool Online() const { return m_state == EState::Online; }
    // One line about the last thing that happened, for the log (empty when nothing).
    std::string TakeEvent();

private:
    enum class EState { Command, Dialling, Online };
    void CommandLine(const std::string& line, Bytes& reply);
    void Result(int code, const char* word, Bytes& reply) const;
    void Flush(Bytes& data);

    SModemConfig m_config;
    EState m_state = EState::Command;
    bool m_echo = true;
    bool m_words = true;
    bool m_connected = false;  // a call is up (also while escaped to command mode)
    std::string m_line;
    EDialOutcome m_pending = EDialOutcome::Connect;
    Clock::time_point m_dialDone{};
    Clock::time_point m_lastRx{};
    int m_plus = 0;
    std::string m_event;
};

}  // namespace dkssim
