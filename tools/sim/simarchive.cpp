#include "sim/simarchive.h"

#include "sim/simblocks.h"

#include <algorithm>

namespace dkssim {

std::time_t HourStart(std::time_t t)
{
    // Hours are whole hours of local time; every zone in use is whole-hour aligned to UTC
    // except a few, and for those the local minute count still has to become 0.
    std::tm lt = LocalTime(t);
    return t - lt.tm_min * 60 - lt.tm_sec;
}

void CSimArchive::Init(int model, unsigned seed, uint8_t kinds, unsigned capacity, unsigned history, unsigned last,
                       std::time_t newestHour)
{
    m_model = model;
    m_seed = seed;
    m_kinds = kinds;
    m_ring.assign(capacity, Bytes(32, 0xFF));
    m_last = capacity ? last % capacity : 0;
    m_newestHour = newestHour;
    history = std::min(history, capacity);
    for (unsigned i = 0; i < history; ++i) {
        const unsigned index = (m_last + capacity - i) % capacity;
        m_ring[index] = ArchiveRecord(model, newestHour - static_cast<std::time_t>(i) * 3600, seed, kinds);
    }
}

void CSimArchive::Advance(std::time_t newestHour)
{
    if (m_ring.empty() || newestHour <= m_newestHour)
        return;  // a clock set back leaves the records as they are
    const std::time_t hours = (newestHour - m_newestHour) / 3600;
    const std::time_t fresh = std::min<std::time_t>(hours, static_cast<std::time_t>(m_ring.size()));
    for (std::time_t i = fresh - 1; i >= 0; --i) {
        m_last = (m_last + 1) % static_cast<unsigned>(m_ring.size());
        m_ring[m_last] = ArchiveRecord(m_model, newestHour - i * 3600, m_seed, m_kinds);
    }
    m_newestHour = newestHour;
}

}  // namespace dkssim
