/*
 * Filters the object list by whichever ids are nonzero, copying each object with only its matching
 * networks and devices; networks left without devices and objects left without networks are
 * dropped.
 */
#include "operations/taskselection.h"

CArrayEx<_PARAM_IO_OBJ> SelectObjTasks(const CArrayEx<_PARAM_IO_OBJ>& all, int idObj, int idNet, int idDev)
{
    CArrayEx<_PARAM_IO_OBJ> out;
    for (const _PARAM_IO_OBJ& obj : all) {
        if (idObj != 0 && obj.id_obj_ctrl != idObj)
            continue;
        _PARAM_IO_OBJ picked;
        picked.id_obj_ctrl = obj.id_obj_ctrl;
        picked.name = obj.name;
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks) {
            if (idNet != 0 && group.net.id_net_dev != idNet)
                continue;
            _PARAM_IO_NET_DEVICE_GROUP kept = group;
            // With idDev 0, every device of a kept network stays.
            if (idDev != 0)
                std::erase_if(kept.devices, [idDev](const _PARAM_IO_DEVICE& dev) { return dev.id_dev != idDev; });
            if (!kept.devices.empty())
                picked.networks.push_back(std::move(kept));
        }
        if (!picked.networks.empty())
            out.push_back(std::move(picked));
    }
    return out;
}
