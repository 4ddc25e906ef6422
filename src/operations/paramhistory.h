#pragma once

#include "operations/paramgroups.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CPrgSQLiteDBDKS;

// The settings history of a device: every settings set read from it, and around every write the
// set the write was made against and the set read back after it.

enum EParamSource : int
{
    PARAM_SOURCE_READ = 0,     // read from the device
    PARAM_SOURCE_WRITTEN = 1,  // read back after a write
};

// "считан", "записан"
QString ParamSourceText(EParamSource source);

struct SParamHistorySet
{
    int64_t id = 0;
    int64_t time = 0;  // seconds since 1970
    EParamSource source = PARAM_SOURCE_READ;
    SParamGroupSet groups;
};

// The groups of a set in one blob (per group a 16-bit little-endian length, then its bytes) and
// back; unpacking refuses a blob that does not hold the groups of the model with their sizes.
QByteArray PackParamGroups(const SParamGroupSet& set);
bool UnpackParamGroups(int type_dev, const QByteArray& blob, SParamGroupSet& set);

// Stores a complete set (an incomplete one is not stored and answers false).
bool StoreParamHistory(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& set, int64_t time, EParamSource source);
// A set just read: the store of the model's own tables (StoreParamSet) and the history.
bool StoreParamRead(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& set, int64_t time);
// Around a write: `before`, the set the changes were made against (its read time, or the write's
// time when unknown), and `after`, the set as read back.
bool StoreParamWrite(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& before, int64_t beforeTime,
                     const SParamGroupSet& after, int64_t afterTime);
// The stored sets of a device, newest first; rows that do not unpack are left out.
bool LoadParamHistory(CPrgSQLiteDBDKS& db, int idDev, std::vector<SParamHistorySet>& sets);
