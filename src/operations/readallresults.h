#pragma once

#include "operations/statusresults.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

// What "Считать всё" did for one device.
struct SReadAllDevResult
{
    bool done = false;       // identity, current values, archive and settings read and stored
    QString error;           // why not; empty when done
    unsigned hoursRead = 0;  // new archive hours (after the newest stored one) read and stored
    bool stored = true;      // false when the database refused some of it
    bool faulty = false;     // the fault word of the current values is not zero
    std::optional<int64_t> clockDeviation;  // device clock minus computer clock, seconds
};

// Results keyed by id_dev; networks reuse the status check's record (opened, error).
using CReadAllDevMap = std::map<int, SReadAllDevResult>;
using CReadAllNetMap = CCheckStatNetMap;
