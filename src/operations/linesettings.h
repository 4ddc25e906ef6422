#pragma once

#include "link/netparam.h"

#include <QString>

#include <cstdint>
#include <vector>

// The settings a device must share with the line to understand a request: speed and parity of
// a serial line (a modem's port included) and the framing. A TCP/IP network has only framing.
struct SLineSettings
{
    uint32_t baud = 0;    // 0 on TCP/IP
    uint8_t paritet = 0;  // 0 none, 1 odd, 2 even
    int modbus_mode = 1;  // nonzero RTU, 0 ASCII
};

bool operator==(const SLineSettings& a, const SLineSettings& b);

// The settings the network is stored with.
SLineSettings NetLineSettings(const _PARAM_NET_DEV& net);
// Puts speed, parity and framing into the network record (speed and parity only on a serial
// line or modem).
void SetNetLineSettings(_PARAM_NET_DEV& net, const SLineSettings& settings);
// "19200 бит/с, Чет, ASCII"; on TCP/IP the framing alone.
QString LineSettingsText(const SLineSettings& settings);

// The answer timeout of the network's connection kind (0 for an unknown kind).
uint32_t NetAnswerTimeout(const _PARAM_NET_DEV& net);
void SetNetAnswerTimeout(_PARAM_NET_DEV& net, uint32_t ms);

// The settings a scan tries, in order: the network's own first. With `sweep` on a serial line
// or modem, every speed the network dialog offers for the kind, parities none, odd and even,
// and both framings follow: framing outermost, then parity, then speed, each starting at the
// network's own value.
std::vector<SLineSettings> ScanSettingsOrder(const _PARAM_NET_DEV& net, bool sweep);

// The answer timeout to suggest for replies as slow as `slowestMs`: three times that, rounded
// up to whole 50 ms, at least 100 ms.
uint32_t SuggestAnswerTimeout(double slowestMs);

// The question before a network takes a suggested answer timeout.
QString AnswerTimeoutQuestion(const _PARAM_NET_DEV& net, uint32_t suggested);
