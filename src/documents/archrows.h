#pragma once

#include <QDateTime>

#include <cstdint>
#include <vector>

class CRZKDataItem;
class CRZKDataItemArchBlock;

// The records of an archive block that the archive page shows, newest hour first: none when
// the block is not valid or holds records of another kind than `kind`; records that are not
// valid or whose hour is no calendar time are left out.
std::vector<const CRZKDataItem*> ArchRowsNewestFirst(const CRZKDataItemArchBlock& block, int kind);

// Local time of a record's hour with the seconds set to 0.
QDateTime ArchRowTime(const CRZKDataItem& record);
