#pragma once

#include "device/paramtaskio.h"
#include "operations/linesettings.h"
#include "operations/scannetop.h"
#include "storage/objtreestore.h"

#include <QString>

#include <vector>

class CPrgSQLiteDBDKS;

// The network record and its devices as the tree holds them; false when there is no such
// network.
bool LoadNetworkGroup(CPrgSQLiteDBDKS& db, int idNetDev, _PARAM_IO_NET_DEVICE_GROUP& group);

// The network already holds the found device: same address, model and serial number.
bool IsFoundDevicePresent(const SFoundDevice& found, const std::vector<_PARAM_IO_DEVICE>& devices);

// How adding one found device ended.
enum class EFoundAdd
{
    Added,
    Present,       // the network holds it already: skipped
    UnknownModel,  // its identification is of none of our models: not added
    Refused,       // the store refused it (see error and message)
};

struct SFoundAddResult
{
    EFoundAdd outcome = EFoundAdd::Refused;
    int id_dev = 0;              // the new device's id when added
    ETreeEditError error = ETreeEditError::None;
    QString message;             // the store's message for the user when refused
};

// Adds the found devices to the network through the tree's own rules, one transaction each:
// those the network holds already are skipped, and whatever the store refuses (an address
// taken, a serial number it does not accept) is left out with its reason. `devices` is what the
// network held before; added devices join it.
std::vector<SFoundAddResult> AddFoundDevices(CObjTreeStore& store, int idNetDev, const std::vector<SFoundDevice>& found,
                                             std::vector<_PARAM_IO_DEVICE>& devices);

// Changes the network's speed, parity and framing, or its answer timeout; false with the
// store's reason when refused.
bool StoreNetLineSettings(CObjTreeStore& store, int idNetDev, const SLineSettings& settings);
bool StoreNetAnswerTimeout(CObjTreeStore& store, int idNetDev, uint32_t ms);
