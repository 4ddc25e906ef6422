#pragma once

#include "device/rzkdataitem.h"

#include <QString>

#include <cstdint>

// The hours the archive page shows for its range: those kept in the database and those read
// from the device in this window, each hour once, newest first. An hour missing from both
// stays missing (a gap in table and chart).
struct SArchShown
{
    CRZKDataItemArchBlock block;
    int storedHours = 0;  // shown hours that came from the database only
    int64_t storedFirst = 0;
    int64_t storedLast = 0;
    int readHours = 0;  // shown hours read from the device in this window
    int64_t readFirst = 0;
    int64_t readLast = 0;

    int Hours() const { return storedHours + readHours; }
};

// The records from `first` to `last` (seconds since 1970, both taken to their full hours,
// inclusive) of the stored and the read block; a record time in both counts as read. Records of
// another kind than `kind`, invalid ones and those of no calendar hour are left out.
SArchShown BuildArchShown(const CRZKDataItemArchBlock& stored, const CRZKDataItemArchBlock& read, int kind,
                          int64_t first, int64_t last);

// The line over the table that says where the rows come from: "Считано из прибора: N ч (с … по …)"
// and "Из базы данных: N ч (с … по …)"; empty when nothing is shown.
QString ArchSourceText(const SArchShown& shown);
