/*
 * Connects scan results with the object tree store. It reads a network's record and the devices
 * the tree lists under it, and tells whether a found device is already there. It adds the new
 * devices one store call each. It rewrites a network's line settings or answer timeout by loading
 * the record, changing one part and updating it.
 */
#include "operations/scanstore.h"

#include "storage/prgsqlitedbdks.h"

#include <algorithm>

bool LoadNetworkGroup(CPrgSQLiteDBDKS& db, int idNetDev, _PARAM_IO_NET_DEVICE_GROUP& group)
{
    // The group is reset first, so a missing network leaves an empty group rather than the
    // caller's old devices.
    group = {};
    CObjTreeStore store(db);
    if (!store.LoadNet(idNetDev, group.net))
        return false;
    group.net.id_net_dev = idNetDev;
    // Every object is searched, and the devices of each network entry with this id are gathered in
    // tree order.
    for (const CTreeObjItem& obj : store.LoadTree())
        for (const CTreeNetItem& net : obj.networks)
            if (net.id_net_dev == idNetDev)
                for (const CTreeDevItem& dev : net.devices)
                    group.devices.push_back({dev.num_net, dev.type_dev, dev.ser_num, dev.id_dev});
    return true;
}

bool IsFoundDevicePresent(const SFoundDevice& found, const std::vector<_PARAM_IO_DEVICE>& devices)
{
    return std::any_of(devices.begin(), devices.end(), [&found](const _PARAM_IO_DEVICE& d) {
        return d.num_net == found.address && d.type_dev == found.type_dev
            && QString::compare(d.ser_num, found.serNum, Qt::CaseInsensitive) == 0;
    });
}

std::vector<SFoundAddResult> AddFoundDevices(CObjTreeStore& store, int idNetDev, const std::vector<SFoundDevice>& found,
                                             std::vector<_PARAM_IO_DEVICE>& devices)
{
    std::vector<SFoundAddResult> results;
    for (const SFoundDevice& dev : found) {
        SFoundAddResult r;
        // The checks run in this order: already present, then model 0, then the store; only the
        // last one writes anything.
        if (IsFoundDevicePresent(dev, devices)) {
            r.outcome = EFoundAdd::Present;
        } else if (dev.type_dev == 0) {
            r.outcome = EFoundAdd::UnknownModel;
        } else {
            r.id_dev = store.AddDev(idNetDev, dev.serNum.trimmed(), static_cast<uint8_t>(dev.type_dev),
                                    static_cast<uint8_t>(dev.address));
            if (r.id_dev > 0) {
                r.outcome = EFoundAdd::Added;
                // Adding the device to the list makes a repeat of the same device later in found
                // come out as Present.
                devices.push_back({static_cast<uint8_t>(dev.address), static_cast<uint8_t>(dev.type_dev),
                                   dev.serNum.trimmed(), r.id_dev});
            } else {
                r.outcome = EFoundAdd::Refused;
                r.error = store.GetLastError();
                r.message = store.GetLastErrorMessage();
            }
        }
        results.push_back(r);
    }
    return results;
}

namespace {

template <typename Change>
bool ChangeNet(CObjTreeStore& store, int idNetDev, Change change)
{
    _PARAM_NET_DEV net;
    if (!store.LoadNet(idNetDev, net))
        return false;
    change(net);
    // Only the field the change touches differs from the loaded record; false when loading fails
    // or the update is refused.
    return store.UpdateNet(idNetDev, net);
}

}  // namespace

bool StoreNetLineSettings(CObjTreeStore& store, int idNetDev, const SLineSettings& settings)
{
    return ChangeNet(store, idNetDev, [&settings](_PARAM_NET_DEV& net) { SetNetLineSettings(net, settings); });
}

bool StoreNetAnswerTimeout(CObjTreeStore& store, int idNetDev, uint32_t ms)
{
    return ChangeNet(store, idNetDev, [ms](_PARAM_NET_DEV& net) { SetNetAnswerTimeout(net, ms); });
}
