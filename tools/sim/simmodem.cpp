/*
 * Emulates a Hayes-style modem on a byte stream. Receive sorts incoming bytes by state: in command
 * mode it echoes them and collects AT command lines, while dialling it drops them, and when online
 * it passes them to `data`. CommandLine applies a line's commands and queues a dial, whose result
 * Tick reports once the dial delay has passed. Tick also ends a pending "+++" after the guard
 * time, so the caller must call it by NextDeadline's time. Each step leaves one log line in
 * m_event, which TakeEvent hands out and clears.
 */
#include "sim/simmodem.h"

#include <cctype>

namespace dkssim {

namespace {

// Numeric result codes, sent instead of the words after ATV0.
constexpr int kOk = 0, kConnect = 1, kNoCarrier = 3, kError = 4, kNoDialtone = 6, kBusy = 7;

std::chrono::milliseconds Ms(int ms) { return std::chrono::milliseconds(ms); }

}  // namespace

// Only the exact lowercase names match; on no match `outcome` is left untouched and false is
// returned.
bool ParseDialOutcome(const std::string& text, EDialOutcome& outcome)
{
    static const std::map<std::string, EDialOutcome> names = {
        {"connect", EDialOutcome::Connect},       {"busy", EDialOutcome::Busy},
        {"nocarrier", EDialOutcome::NoCarrier},   {"nodialtone", EDialOutcome::NoDialtone},
        {"silent", EDialOutcome::Silent},
    };
    const auto it = names.find(text);
    if (it == names.end())
        return false;
    outcome = it->second;
    return true;
}

void CHayesModem::Result(int code, const char* word, Bytes& reply) const
{
    // The verbose form puts CR LF on both sides of the word; after ATV0 the number alone is sent
    // and ends in CR, so OK becomes 0 followed by CR.
    const std::string text = m_words ? std::string("\r\n") + word + "\r\n" : std::to_string(code) + "\r";
    reply.insert(reply.end(), text.begin(), text.end());
}

std::string CHayesModem::TakeEvent()
{
    // Swapping hands out the pending line and leaves m_event empty, so each event is logged once;
    // events between two calls overwrite each other and only the latest is kept.
    std::string e;
    e.swap(m_event);
    return e;
}

void CHayesModem::Flush(Bytes& data)
{
    // Pluses held back as a possible escape turned out to be data, so they are passed on ahead of
    // whatever follows.
    data.insert(data.end(), static_cast<size_t>(m_plus), '+');
    m_plus = 0;
}

void CHayesModem::Receive(const uint8_t* bytes, size_t size, Clock::time_point now, Bytes& reply, Bytes& data)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (m_state == EState::Online) {
            // "+++" counts only after a guard time of silence and with no pause in between.
            const bool quietBefore = now - m_lastRx >= Ms(m_config.guardMs);
            // The first plus must follow a quiet guard time, each later one must come within it,
            // and a fourth plus breaks the run. With guard 500 ms and the last byte at 0, pluses
            // at 600, 650 and 700 make m_plus 3; an 'x' at 800 would flush "+++" and then the 'x'.
            // Bytes of one call share `now`, so a whole "+++" read at once after a quiet gap
            // counts.
            if (b == '+' && m_plus < 3 && (m_plus ? !quietBefore : quietBefore)) {
                ++m_plus;
            } else {
                Flush(data);
                data.push_back(b);
            }
            // Every online byte, counted or not, restarts the guard clock that Tick and
            // NextDeadline measure from.
            m_lastRx = now;
            continue;
        }
        if (m_state == EState::Dialling)
            continue;  // a real modem would abort the call; the program never types then
        if (m_echo)
            reply.push_back(b);
        // CR ends a command and LF is dropped; characters past 80 are dropped, so the line cannot
        // grow without bound.
        if (b == '\r') {
            CommandLine(m_line, reply);
            m_line.clear();
        } else if (b != '\n' && m_line.size() < 80) {
            m_line.push_back(static_cast<char>(std::toupper(b)));
        }
    }
}

void CHayesModem::CommandLine(const std::string& raw, Bytes& reply)
{
    std::string line;
    for (char c : raw)
        if (c != ' ')
            line.push_back(c);
    // Spaces are removed first, so "AT E0" works; a line not starting with AT gets no reply and
    // leaves the event unchanged.
    if (line.size() < 2 || line.compare(0, 2, "AT") != 0)
        return;  // not a command: ignored
    m_event = "modem: " + line;
    // Each letter may take a decimal argument, read by `digit`. Commands run left to right, so in
    // "ATE0Y" echo is already off when Y yields ERROR.
    for (size_t i = 2; i < line.size();) {
        const char c = line[i++];
        auto digit = [&]() {
            int v = 0;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
                v = v * 10 + (line[i++] - '0');
            return v;
        };
        switch (c) {
        case 'E': m_echo = digit() != 0; break;
        case 'V': m_words = digit() != 0; break;
        case 'H':
            digit();
            m_connected = false;
            break;
        case 'Z':
            digit();
            m_echo = m_words = true;
            m_connected = false;
            break;
        // ATO returns to data mode only while a call is still up after an escape, and it ends the
        // line without OK.
        case 'O':
            digit();
            if (!m_connected) {
                Result(kNoCarrier, "NO CARRIER", reply);
                return;
            }
            m_state = EState::Online;
            Result(kConnect, "CONNECT", reply);
            return;
        // The number takes the rest of the line and keeps only digits, +, * and #, so "ATDT12-34"
        // looks up "1234". Nothing is sent now: Tick reports the result after dialDelayMs.
        case 'D': {
            std::string number;
            for (; i < line.size(); ++i)
                if (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '+' || line[i] == '*' ||
                    line[i] == '#')
                    number.push_back(line[i]);
            const auto it = m_config.outcomes.find(number);
            m_pending = it == m_config.outcomes.end() ? m_config.defaultOutcome : it->second;
            m_state = EState::Dialling;
            m_dialDone = Clock::now() + Ms(m_config.dialDelayMs);
            m_event = "modem: dialling " + number;
            return;
        }
        // For S the skip eats the register and value, as in "S0=0". For & it stops at the letter,
        // which is then skipped so that digit reads the 1 of "&C1".
        case '&':
        case 'S':
            // &F, &C1, S0=0 ...: accepted and ignored
            while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i])))
                ++i;
            if (c == '&' && i < line.size())
                ++i;
            digit();
            break;
        case 'I': case 'L': case 'M': case 'Q': case 'X':
            digit();
            break;
        default: Result(kError, "ERROR", reply); return;
        }
    }
    // Reached only when every command was accepted; "AT" alone also gets OK.
    Result(kOk, "OK", reply);
}

void CHayesModem::Tick(Clock::time_point now, Bytes& reply, Bytes& data)
{
    if (m_state == EState::Dialling && now >= m_dialDone) {
        // Every outcome returns to command mode except Connect, which goes online; Silent sends
        // nothing at all.
        m_state = EState::Command;
        switch (m_pending) {
        case EDialOutcome::Connect:
            m_state = EState::Online;
            m_connected = true;
            // Because the guard clock starts at connect time, a "+++" sent straight after CONNECT
            // must still follow a full guard time.
            m_lastRx = now;
            m_plus = 0;
            Result(kConnect, "CONNECT 9600", reply);
            m_event = "modem: CONNECT";
            break;
        case EDialOutcome::Busy: Result(kBusy, "BUSY", reply); m_event = "modem: BUSY"; break;
        case EDialOutcome::NoCarrier: Result(kNoCarrier, "NO CARRIER", reply); m_event = "modem: NO CARRIER"; break;
        case EDialOutcome::NoDialtone:
            Result(kNoDialtone, "NO DIALTONE", reply);
            m_event = "modem: NO DIALTONE";
            break;
        case EDialOutcome::Silent: m_event = "modem: dial left unanswered"; break;
        }
    }
    // Once the guard time has passed since the last plus, three pluses escape to command mode and
    // keep the call up; fewer pluses are passed on as data.
    if (m_state == EState::Online && m_plus > 0 && now - m_lastRx >= Ms(m_config.guardMs)) {
        if (m_plus == 3) {
            m_plus = 0;
            m_state = EState::Command;
            Result(kOk, "OK", reply);
            m_event = "modem: escaped to command mode";
        } else {
            Flush(data);
        }
    }
}

std::optional<CHayesModem::Clock::time_point> CHayesModem::NextDeadline() const
{
    // Gives the caller the next moment at which Tick can change anything; there is none while idle
    // in command mode.
    if (m_state == EState::Dialling)
        return m_dialDone;
    if (m_state == EState::Online && m_plus > 0)
        return m_lastRx + Ms(m_config.guardMs);
    return std::nullopt;
}

void CHayesModem::DropCarrier(Bytes& reply)
{
    // NO CARRIER is sent only when online; a call dropped while escaped to command mode ends with
    // just the log line.
    if (m_state == EState::Online)
        Result(kNoCarrier, "NO CARRIER", reply);
    m_state = EState::Command;
    m_connected = false;
    m_plus = 0;
    m_event = "modem: carrier dropped";
}

void CHayesModem::LineClosed()
{
    // Unlike DropCarrier, this sends no reply, logs nothing and discards a half-typed command; the
    // echo and verbose settings are kept.
    m_state = EState::Command;
    m_connected = false;
    m_plus = 0;
    m_line.clear();
}

}  // namespace dkssim
