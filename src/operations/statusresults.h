#pragma once

#include <QString>

#include <cstdint>
#include <map>

// What the status check found for one network.
struct _RESULT_CHECK_STATUS_NET
{
    int opened = 0;  // nonzero when the network's connection could be opened
    QString error;   // why it could not; empty otherwise
};

// What the status check found for one device.
struct _RESULT_CHECK_STATUS_DEV
{
    QString dev_text;    // identification text when read and matching, else the model's name
    QString ser_num;     // the serial number stored for the device
    int answered = 0;    // 1 when identity, serial number and state word were read and matched
    QString error;       // the last error text when the device did not answer
    uint16_t state = 0;  // the state word when the device answered
};

// Results keyed by id_net_dev and id_dev.
using CCheckStatNetMap = std::map<int, _RESULT_CHECK_STATUS_NET>;
using CCheckStatDevMap = std::map<int, _RESULT_CHECK_STATUS_DEV>;
