/*
 * Maps each device model to the first device id found in the loaded objects; emplace leaves later
 * devices of the same model out, and a failed load gives an empty map.
 */
#include "tour/tour_devices.h"

#include "storage/prgsqlitedbdks.h"

std::map<int, int> TourDevicesByModel(CPrgSQLiteDBDKS& db)
{
    std::map<int, int> devices;
    CArrayEx<_PARAM_IO_OBJ> objs;
    if (!db.LoadObjTasks(objs))
        return devices;
    for (const _PARAM_IO_OBJ& obj : objs)
        for (const _PARAM_IO_NET_DEVICE_GROUP& net : obj.networks)
            for (const _PARAM_IO_DEVICE& dev : net.devices)
                devices.emplace(dev.type_dev, dev.id_dev);
    return devices;
}
