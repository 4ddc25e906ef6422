/*
 * Makes CParamTaskIO deep-copyable and fills it from task records. Copying clones the owned
 * connection parameter so that two tasks never share one, while moves stay defaulted. AssignDevice
 * runs AssignNetwork and then SetDevice. AssignNetwork replaces param with a new record from the
 * network.
 */
#include "device/paramtaskio.h"

CParamTaskIO::CParamTaskIO(const CParamTaskIO& o)
    : num_net(o.num_net), cnt_rep(o.cnt_rep), param(o.param ? o.param->Clone() : nullptr),
      modbus_mode(o.modbus_mode), ser_num(o.ser_num), type_dev(o.type_dev), id_dev(o.id_dev)
{
}

CParamTaskIO& CParamTaskIO::operator=(const CParamTaskIO& o)
{
    // The guard makes self-assignment leave the task unchanged.
    if (this != &o) {
        num_net = o.num_net;
        cnt_rep = o.cnt_rep;
        param = o.param ? o.param->Clone() : nullptr;
        modbus_mode = o.modbus_mode;
        ser_num = o.ser_num;
        type_dev = o.type_dev;
        id_dev = o.id_dev;
    }
    return *this;
}

void CParamTaskIO::AssignNetwork(const _PARAM_NET_DEV& net)
{
    cnt_rep = net.cnt_rep;
    modbus_mode = net.modbus_mode;
    // Any previous parameter record is released when the new one is assigned.
    param = net.MakeChannelParam();
}

void CParamTaskIO::SetDevice(const _PARAM_IO_DEVICE& dev)
{
    num_net = dev.num_net;
    type_dev = dev.type_dev;
    ser_num = dev.ser_num;
    id_dev = dev.id_dev;
}

void CParamTaskIO::AssignDevice(const _PARAM_NET_DEV_TASK& task)
{
    AssignNetwork(task.net);
    SetDevice(task.dev);
}
