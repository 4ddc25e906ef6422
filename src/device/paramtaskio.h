#pragma once

#include "link/channelparam.h"
#include "link/netparam.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The program's array of elements held by value.
template <typename T>
using CArrayEx = std::vector<T>;

// One device of a group task.
struct _PARAM_IO_DEVICE
{
    uint8_t num_net = 0;
    uint8_t type_dev = 0;
    QString ser_num;
    int id_dev = 0;
};

// One network of a group task: the network record (id_net_dev set) and its devices.
struct _PARAM_IO_NET_DEVICE_GROUP
{
    _PARAM_NET_DEV net;
    CArrayEx<_PARAM_IO_DEVICE> devices;
};

// One control object of a group task with its networks that have devices.
struct _PARAM_IO_OBJ
{
    int id_obj_ctrl = 0;
    QString name;
    CArrayEx<_PARAM_IO_NET_DEVICE_GROUP> networks;
};

// The task of one device: a network record followed by the device.
struct _PARAM_NET_DEV_TASK
{
    _PARAM_NET_DEV net;
    _PARAM_IO_DEVICE dev;
};

// Everything needed to talk to one device. Owns its connection parameter record.
class CParamTaskIO
{
public:
    CParamTaskIO() = default;
    CParamTaskIO(const CParamTaskIO& other);
    CParamTaskIO& operator=(const CParamTaskIO& other);
    CParamTaskIO(CParamTaskIO&&) = default;
    CParamTaskIO& operator=(CParamTaskIO&&) = default;
    virtual ~CParamTaskIO() = default;

    // Network and device fields from the device task record.
    void AssignDevice(const _PARAM_NET_DEV_TASK& task);
    // Repeats, framing and connection parameters only; the caller sets the device fields.
    void AssignNetwork(const _PARAM_NET_DEV& net);
    void SetDevice(const _PARAM_IO_DEVICE& dev);

    uint8_t num_net = 0;
    uint8_t cnt_rep = 1;
    std::unique_ptr<CChannelParamBase> param;
    int modbus_mode = 0;
    QString ser_num;
    uint8_t type_dev = 0;
    int id_dev = 0;
};
