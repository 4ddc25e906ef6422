#pragma once

#include "operations/paramgroups.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <utility>

class CParamTaskIO;
class CPrgSQLiteDBDKS;
class CRZKDataItemArchBlock;

// The non-window half of the device commands: building a device's task from the database
// and storing what a successful operation read, exactly as the main window does.

// Fills the task of a device from its row and its network; false when either is missing.
bool BuildTask(CPrgSQLiteDBDKS& db, int idDev, CParamTaskIO& task);

// The stores below return false when the database refused the data (held by another
// program, a full disk); the reading itself stays valid, so callers show it all the same.
// Stores one reading of current values in the table of the model (nothing, and true, for an
// unknown model); `readTime` in seconds since 1970. A record of the wrong size is refused.
bool StoreCurVal(CPrgSQLiteDBDKS& db, int type_dev, int idDev, const QByteArray& record, int64_t readTime);
// Stores the hours of an archive block that are not stored yet.
bool StoreArchBlock(CPrgSQLiteDBDKS& db, int idDev, const CRZKDataItemArchBlock& block);
// Models 1 and 6 keep their parameter sets: stores the control loop, pumps and weekly
// program groups (all three must be there). Other models store nothing and succeed.
bool StoreParamSet(CPrgSQLiteDBDKS& db, int idDev, const SParamGroupSet& groups, int64_t readTime);
// The newest parameter set stored for a device of model 1 or 6 (the groups the database
// keeps: control loop, pumps and weekly program) with its reading time; false for other
// models or when none is stored.
bool LoadStoredParamSet(CPrgSQLiteDBDKS& db, int type_dev, int idDev, SParamGroupSet& groups, int64_t& readTime);
// The groups as they stand in the device after a write: each written group as read back,
// the others as they were.
SParamGroupSet MergeWrittenGroups(const SParamGroupSet& before, const SParamGroupSet& readBack);

// The oldest and newest stored archive hours of a device (seconds since 1970), if any.
std::optional<std::pair<int64_t, int64_t>> GetStoredArchRange(CPrgSQLiteDBDKS& db, int type_dev, int idDev);
// The newest stored archive hour of a device, if any.
std::optional<int64_t> GetStoredArchLast(CPrgSQLiteDBDKS& db, int type_dev, int idDev);
