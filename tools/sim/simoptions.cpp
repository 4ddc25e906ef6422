/*
 * Turns command-line arguments into an SCommandLine. ParseCommandLine walks the list once, letting
 * each option consume its value and fill the simulator configuration, then checks that at least
 * one device and one line were given. Options apply in order: later ones override earlier
 * settings, devices accumulate, and --set must come after the --device it targets. Scenario files
 * expand in place into more arguments, and the helpers parse the compound values of --tcp,
 * --clock, --set, --dial and --device, each reporting a readable message through `error`.
 */
#include "sim/simoptions.h"

#include "sim/simblocks.h"
#include "sim/simoptparse.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <fstream>
#include <sstream>

namespace dkssim {

namespace {

// Splits at the last colon, so "::1:502" gives host "::1" and port 502. Port 0 is accepted, and
// host and port are written even when an empty host makes the result false.
bool ParseHostPort(const std::string& text, std::string& host, int& port)
{
    const size_t colon = text.rfind(':');
    long p = 0;
    if (colon == std::string::npos || !ParseNumber(text.substr(colon + 1), 0, 65535, p))
        return false;
    host = text.substr(0, colon);
    port = static_cast<int>(p);
    return !host.empty();
}

// Reads "YYYY-MM-DD HH:MM:SS" as local time, with a space or a T between date and time. A tm_isdst
// of -1 lets mktime decide daylight saving, and mktime normalises out-of-range fields rather than
// rejecting them.
bool ParseTime(const std::string& text, std::time_t& out)
{
    std::tm t{};
    std::istringstream s(text);
    char d1 = 0, d2 = 0, c1 = 0, c2 = 0, sep = 0;
    s >> t.tm_year >> d1 >> t.tm_mon >> d2 >> t.tm_mday;
    s.get(sep);
    s >> t.tm_hour >> c1 >> t.tm_min >> c2 >> t.tm_sec;
    if (!s || d1 != '-' || d2 != '-' || c1 != ':' || c2 != ':' || (sep != ' ' && sep != 'T'))
        return false;
    // struct tm counts years from 1900 and months from 0.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    out = std::mktime(&t);
    return out != static_cast<std::time_t>(-1);
}

// "ADDR:FIELD=VALUE"
bool ParseSet(const std::string& text, SSimConfig& config, std::string& error)
{
    const size_t colon = text.find(':');
    const size_t eq = text.find('=');
    long address = 0, value = 0;
    // The '=' must follow the ':'. The value range spans both signed and unsigned 32-bit values.
    if (colon == std::string::npos || eq == std::string::npos || eq < colon ||
        !ParseNumber(text.substr(0, colon), 1, 247, address) ||
        !ParseNumber(text.substr(eq + 1), -2147483648L, 4294967295L, value)) {
        error = "--set wants ADDRESS:FIELD=VALUE, not '" + text + "'";
        return false;
    }
    const std::string field = text.substr(colon + 1, eq - colon - 1);
    // Only the first device with that address is changed, and it must already be in the list, so
    // --set has to follow its --device. The field name is checked against the device's model, and
    // the value is stored under that name in `fixed`.
    for (SDeviceSpec& d : config.devices) {
        if (d.address != address)
            continue;
        size_t offset = 0;
        int width = 0;
        if (!CurrentDataField(d.model, field, offset, width)) {
            error = "model " + std::to_string(d.model) + " has no current data field '" + field +
                    "'; it has: " + CurrentDataFieldNames(d.model);
            return false;
        }
        d.fixed[field] = value;
        return true;
    }
    error = "--set: no device at address " + std::to_string(address) + " (give --device first)";
    return false;
}

bool ParseDialMap(const std::string& text, SModemConfig& modem, std::string& error)
{
    // Several NUMBER=OUTCOME pairs may be given, separated by commas. A repeated number keeps its
    // last outcome, pairs before a bad one stay applied, and an empty text adds nothing and
    // succeeds.
    for (const auto& [number, outcome] : SplitKeyValues(text)) {
        EDialOutcome o{};
        if (number.empty() || !ParseDialOutcome(outcome, o)) {
            error = "--dial wants NUMBER=connect|busy|nocarrier|nodialtone|silent, not '" + text + "'";
            return false;
        }
        modem.outcomes[number] = o;
    }
    return true;
}

// Each line that is not blank or a # comment becomes "--" plus its first word. The rest of the
// line, if any, becomes one more argument, with inner spaces kept and trailing blanks and CR
// removed: "device model=3,address=2" yields "--device" and "model=3,address=2". The results are
// appended to `args`.
bool ReadScenario(const std::string& path, std::vector<std::string>& args, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read scenario file " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const size_t space = line.find_first_of(" \t", start);
        args.push_back("--" + line.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space != std::string::npos) {
            const size_t value = line.find_first_not_of(" \t", space);
            if (value != std::string::npos) {
                const size_t end = line.find_last_not_of(" \t\r");
                args.push_back(line.substr(value, end - value + 1));
            }
        }
    }
    return true;
}

}  // namespace

bool ParseDeviceSpec(const std::string& text, SDeviceSpec& spec, std::string& error)
{
    // Starting from a default spec means keys not given keep their defaults, not values from an
    // earlier call.
    spec = SDeviceSpec{};
    bool haveModel = false;
    for (const auto& [key, value] : SplitKeyValues(text)) {
        long n = 0;
        bool ok = true;
        // Each branch assigns its check to `ok` inside the condition. A failed check leaves ok
        // false, so the later branches and the unknown-key branch are skipped and the bad-value
        // error below fires. A repeated key keeps its last value. A key without '=' has an empty
        // value, which fails the numeric checks but is accepted for serial and id.
        if (key == "model" && (ok = ParseNumber(value, 1, 7, n))) {
            spec.model = static_cast<int>(n);
            haveModel = true;
        } else if (key == "address" && (ok = ParseNumber(value, 1, 247, n))) {
            spec.address = static_cast<uint8_t>(n);
        } else if (key == "serial" && (ok = value.size() <= 6)) {
            spec.serial = value;
        } else if (key == "id" && (ok = value.size() <= 32)) {
            spec.idText = value;
        } else if (key == "kinda" && (ok = ParseNumber(value, 0, 15, n))) {
            spec.kindA = static_cast<int>(n);
        } else if (key == "kindb" && (ok = ParseNumber(value, 0, 15, n))) {
            spec.kindB = static_cast<int>(n);
        } else if (key == "history" && (ok = ParseNumber(value, 0, 100000, n))) {
            spec.historyHours = static_cast<int>(n);
        } else if (key == "last" && (ok = ParseNumber(value, 0, 65535, n))) {
            spec.lastRecord = static_cast<int>(n);
        } else if (ok) {
            error = "unknown device item '" + key + "'";
            return false;
        }
        if (!ok) {
            error = "bad value '" + value + "' for device item '" + key + "'";
            return false;
        }
    }
    // model is the only required key; address, serial and the rest may be left out.
    if (!haveModel) {
        error = "--device needs model=1..7";
        return false;
    }
    return true;
}

std::vector<SDeviceSpec> DemoDevices()
{
    std::vector<SDeviceSpec> out;
    // The address equals the model, and the serials DEMO01 to DEMO07 fit the six-character serial
    // limit that --device enforces.
    for (int model = 1; model <= 7; ++model) {
        SDeviceSpec d;
        d.model = model;
        d.address = static_cast<uint8_t>(model);
        d.serial = "DEMO0" + std::to_string(model);
        if (model == 4)
            d.kindB = 0;  // one system switched off, as on many sites
        out.push_back(d);
    }
    return out;
}

bool ParseCommandLine(const std::vector<std::string>& input, SCommandLine& out, std::string& error)
{
    // A copy, because --scenario inserts the file's arguments right after the current one, before
    // the rest of the command line.
    std::vector<std::string> args = input;
    SSimConfig& c = out.config;
    bool demo = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and moves i past it, failing with "needs
        // a value" at the end of the list; `number` also range-checks the value with ParseNumber.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        auto number = [&](long low, long high, long& n) {
            std::string v;
            if (!value(v))
                return false;
            if (!ParseNumber(v, low, high, n)) {
                error = "bad value '" + v + "' for " + a;
                return false;
            }
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--demo") {
            demo = true;
            for (const SDeviceSpec& d : DemoDevices())
                c.devices.push_back(d);
        } else if (a == "--ascii") {
            c.ascii = true;
        } else if (a == "--rtu") {
            c.ascii = false;
        } else if (a == "--verbose" || a == "-v") {
            c.verbose = true;
        } else if (a == "--modem") {
            c.modem = true;
        } else if (a == "--device") {
            SDeviceSpec d;
            if (!value(v) || !ParseDeviceSpec(v, d, error))
                return false;
            c.devices.push_back(d);
        } else if (a == "--tcp") {
            if (!value(v) || !ParseHostPort(v, c.tcpHost, c.tcpPort)) {
                // ParseHostPort sets no message, so the usage text is used unless value() has
                // already said the argument was missing.
                error = error.empty() ? "--tcp wants HOST:PORT, e.g. 127.0.0.1:10001" : error;
                return false;
            }
            c.tcp = true;
        } else if (a == "--pty") {
            if (!value(v))
                return false;
            c.pty = true;
            // A path of "-" opens the pty without a link name.
            c.ptyLink = v == "-" ? std::string() : v;
        } else if (a == "--dial") {
            if (!value(v) || !ParseDialMap(v, c.modemConfig, error))
                return false;
        } else if (a == "--dial-default") {
            if (!value(v) || !ParseDialOutcome(v, c.modemConfig.defaultOutcome)) {
                error = "bad dial outcome for --dial-default";
                return false;
            }
        } else if (a == "--dial-delay") {
            if (!number(0, 600000, n))
                return false;
            c.modemConfig.dialDelayMs = static_cast<int>(n);
        } else if (a == "--guard") {
            if (!number(20, 10000, n))
                return false;
            c.modemConfig.guardMs = static_cast<int>(n);
        } else if (a == "--answer-delay") {
            if (!number(0, 600000, n))
                return false;
            c.answerDelayMs = static_cast<int>(n);
        } else if (a == "--byte-gap") {
            if (!number(0, 10000, n))
                return false;
            c.interByteGapMs = static_cast<int>(n);
        } else if (a == "--baud") {
            if (!value(v))
                return false;
            // auto is stored as -1, outside the 0 to 4000000 numeric range.
            if (v == "auto")
                c.baud = -1;
            else if (ParseNumber(v, 0, 4000000, n))
                c.baud = static_cast<int>(n);
            else {
                error = "--baud wants auto, 0 or a speed in bit/s";
                return false;
            }
        } else if (a == "--line-speed") {
            if (!number(1, 4000000, n))
                return false;
            c.lineBaud = static_cast<int>(n);
        } else if (a == "--line-parity") {
            if (!value(v))
                return false;
            static const char* const parities[] = {"none", "odd", "even"};
            const auto* found = std::find(std::begin(parities), std::end(parities), v);
            if (found == std::end(parities)) {
                error = "--line-parity wants none, odd or even";
                return false;
            }
            // The parity is stored as its index in the list: 0 none, 1 odd, 2 even.
            c.lineParity = static_cast<int>(found - std::begin(parities));
        } else if (a == "--clock") {
            if (!value(v) || !ParseTime(v, c.clockStart)) {
                error = "--clock wants \"YYYY-MM-DD HH:MM:SS\" (local time)";
                return false;
            }
        } else if (a == "--clock-offset") {
            // Up to 100 years of 365 days either way (3153600000 s).
            if (!number(-3153600000L, 3153600000L, n))
                return false;
            c.clockOffset = n;
        } else if (a == "--speed") {
            if (!number(1, 3600, n))
                return false;
            // Only whole factors are accepted; they are stored as double.
            c.clockSpeed = static_cast<double>(n);
        } else if (a == "--state") {
            if (!value(c.statePath))
                return false;
        } else if (a == "--set") {
            if (!value(v))
                return false;
            if (!ParseSet(v, c, error))
                return false;
        } else if (a == "--fault") {
            SFault f;
            if (!value(v) || !ParseFault(v, f, error))
                return false;
            c.faults.push_back(f);
        } else if (a == "--scenario") {
            std::vector<std::string> more;
            if (!value(v) || !ReadScenario(v, more, error))
                return false;
            // Inserted after i, the scenario's options are parsed next, and a scenario may itself
            // name another scenario.
            args.insert(args.begin() + static_cast<long>(i) + 1, more.begin(), more.end());
        } else if (a == "--seconds") {
            // Up to one year of 365 days.
            if (!number(1, 31536000, n))
                return false;
            out.seconds = static_cast<int>(n);
        } else if (a == "--port-file") {
            if (!value(out.portFile))
                return false;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // --demo picks TCP port 10001 only when no line was chosen at all, so an explicit --tcp or
    // --pty anywhere on the line wins.
    if (demo) {
        // The port a new TCP/IP network of the program starts with.
        if (!c.tcp && !c.pty) {
            c.tcp = true;
            c.tcpPort = 10001;
        }
    }
    // With --help the checks below are skipped, so help is shown even for an otherwise incomplete
    // command line.
    if (out.help)
        return true;
    if (c.devices.empty()) {
        error = "no device: give --device model=N,address=A,serial=S or --demo";
        return false;
    }
    if (!c.tcp && !c.pty) {
        error = "no line: give --tcp 127.0.0.1:PORT and/or --pty PATH";
        return false;
    }
    // CRegulatorSim::Start runs the same checks again; here the messages name the options to add.
    if (c.modem && !c.pty) {
        error = "--modem works on the pty: add --pty PATH (or --pty -)";
        return false;
    }
    return true;
}

}  // namespace dkssim
