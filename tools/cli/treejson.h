#pragma once

#include "device/paramtaskio.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// The objects, networks and devices of a run over the tree as JSON, in tree order: each network
// with whether its line opened and why not, each device as `deviceJson` makes it. `nets` maps a
// network id to a result with `opened` and `error`.
template <typename NetMap, typename DeviceJson>
QJsonArray ObjectsJson(const CArrayEx<_PARAM_IO_OBJ>& objects, const NetMap& nets, DeviceJson deviceJson)
{
    QJsonArray objectList;
    for (const _PARAM_IO_OBJ& obj : objects) {
        QJsonArray networks;
        for (const _PARAM_IO_NET_DEVICE_GROUP& group : obj.networks) {
            QJsonObject net{{QStringLiteral("id"), group.net.id_net_dev}, {QStringLiteral("name"), group.net.name}};
            const auto it = nets.find(group.net.id_net_dev);
            net.insert(QStringLiteral("reachable"), it == nets.end() ? QJsonValue() : QJsonValue(it->second.opened != 0));
            net.insert(QStringLiteral("error"), it == nets.end() ? QString() : it->second.error);
            QJsonArray devices;
            for (const _PARAM_IO_DEVICE& dev : group.devices)
                devices.append(deviceJson(dev));
            net.insert(QStringLiteral("devices"), devices);
            networks.append(net);
        }
        objectList.append(QJsonObject{{QStringLiteral("id"), obj.id_obj_ctrl},
                                      {QStringLiteral("name"), obj.name},
                                      {QStringLiteral("networks"), networks}});
    }
    return objectList;
}
