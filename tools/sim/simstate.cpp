// The state file: what a regulator keeps over a power cycle (settings groups, clock).
//
//   dks-rzk-sim state 1
//   device <address> <model> <clock offset in seconds>
//   regs <address> <start register> <hex bytes>
#include "sim/simbus.h"

#include "sim/simoptparse.h"

#include "device/modeltable.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace dkssim {

namespace {

constexpr const char* kHeader = "dks-rzk-sim state 1";

std::vector<int> SavedAreas(int model)
{
    if (IsSingleLoopModel(model))
        return {AREA_SYSTEM_A, AREA_PUMPS, AREA_WEEK, AREA_SENSORS};
    return {AREA_SYSTEM_A, AREA_SYSTEM_B, AREA_SENSORS};
}

bool FromHex(const std::string& hex, Bytes& out)
{
    if (hex.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        long v = 0;
        if (!ParseNumber("0x" + hex.substr(i, 2), 0, 255, v))
            return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

}  // namespace

bool CSimBus::SaveState(std::string& error) const
{
    const std::string tmp = m_statePath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << kHeader << "\n";
        for (const auto& d : m_devices) {
            out << "device " << int(d->Address()) << " " << d->Model() << " " << d->ClockOffset() << "\n";
            for (int area : SavedAreas(d->Model())) {
                const SRegArea a = GetRegArea(d->Model(), area);
                std::string hex;
                for (uint8_t b : d->Registers(a.start, a.count)) {
                    char buf[3];
                    std::snprintf(buf, sizeof buf, "%02X", b);
                    hex += buf;
                }
                out << "regs " << int(d->Address()) << " " << a.start << " " << hex << "\n";
            }
        }
        if (!out.flush()) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    // Replace in one step, so that a crash never leaves half a file.
    if (std::rename(tmp.c_str(), m_statePath.c_str()) != 0) {
        error = "cannot replace " + m_statePath;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool CSimBus::LoadState(std::string& error)
{
    std::lock_guard lock(m_mutex);
    std::ifstream in(m_statePath);
    if (!in)
        return true;  // no state yet: factory settings
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        error = m_statePath + " is not a simulator state file";
        return false;
    }
    unsigned lineNo = 1;
    std::vector<long> matched;  // addresses whose device line named the same model
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string word;
        long address = 0;
        s >> word >> address;
        CSimDevice* dev = Find(static_cast<int>(address));
        if (word == "device") {
            long model = 0;
            long long offset = 0;
            if (!(s >> model >> offset)) {
                error = "bad line " + std::to_string(lineNo);
                return false;
            }
            if (dev && dev->Model() == model) {
                dev->SetClockOffset(offset);
                matched.push_back(address);
            }
        } else if (word == "regs") {
            long start = 0;
            std::string hex;
            Bytes bytes;
            if (!(s >> start >> hex) || !FromHex(hex, bytes)) {
                error = "bad line " + std::to_string(lineNo);
                return false;
            }
            // Only whole settings groups of the device's own model are taken back.
            if (!dev || std::find(matched.begin(), matched.end(), address) == matched.end())
                continue;
            for (int area : SavedAreas(dev->Model())) {
                const SRegArea a = GetRegArea(dev->Model(), area);
                if (a.start == start && a.count * 2u == bytes.size())
                    dev->SetRegisters(a.start, bytes);
            }
        } else if (!line.empty()) {
            error = "bad line " + std::to_string(lineNo);
            return false;
        }
    }
    return true;
}

}  // namespace dkssim
