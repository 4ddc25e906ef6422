#pragma once

#include <chrono>
#include <ctime>

namespace dkssim {

// The simulator's time: starts at a given moment (default: now, plus an offset) and runs
// `speed` simulated seconds per real second, so a demo can pass hours in minutes.
class CSimClock
{
public:
    CSimClock() : m_realStart(std::chrono::steady_clock::now()), m_simStart(std::time(nullptr)) {}
    void Configure(std::time_t start, double speed)
    {
        m_realStart = std::chrono::steady_clock::now();
        m_simStart = start;
        m_speed = speed > 0 ? speed : 1.0;
    }
    std::time_t Now() const
    {
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_realStart).count();
        return m_simStart + static_cast<std::time_t>(real * m_speed);
    }
    double Speed() const { return m_speed; }

private:
    std::chrono::steady_clock::time_point m_realStart;
    std::time_t m_simStart;
    double m_speed = 1.0;
};

}  // namespace dkssim
