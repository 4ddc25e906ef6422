#pragma once

#include "link/netparam.h"

#include <QString>

// The line a network's connection takes: "COM3" for a serial port and for a modem on that
// port, "127.0.0.1:502" for a TCP/IP converter. Networks of one line are never worked at the
// same time. A network of no known connection kind has no line (empty text) and shares
// nothing.
QString NetworkLineKey(const _PARAM_NET_DEV& net);
