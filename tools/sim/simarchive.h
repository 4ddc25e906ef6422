#pragma once

#include "sim/simcodec.h"

#include <ctime>
#include <vector>

namespace dkssim {

// The hourly archive ring of a regulator: `capacity` records of 32 bytes; the newest one,
// at position LastRecord(), covers the hour before the device clock. Records never written
// are all 0xFF (check byte not 0), as in erased memory.
class CSimArchive
{
public:
    CSimArchive() = default;
    // Generates `history` records ending at hour `newestHour` at ring position `last`.
    void Init(int model, unsigned seed, uint8_t kinds, unsigned capacity, unsigned history, unsigned last,
              std::time_t newestHour);
    // Adds one record per hour that passed up to `newestHour` (never more than a ring).
    void Advance(std::time_t newestHour);

    unsigned Capacity() const { return static_cast<unsigned>(m_ring.size()); }
    unsigned LastRecord() const { return m_last; }
    std::time_t NewestHour() const { return m_newestHour; }
    const Bytes& Record(unsigned index) const { return m_ring.at(index); }
    void SetKinds(uint8_t kinds) { m_kinds = kinds; }

private:
    int m_model = 0;
    unsigned m_seed = 0;
    uint8_t m_kinds = 0;
    std::vector<Bytes> m_ring;
    unsigned m_last = 0;
    std::time_t m_newestHour = 0;
};

// Start of the hour that contains t.
std::time_t HourStart(std::time_t t);

}  // namespace dkssim
