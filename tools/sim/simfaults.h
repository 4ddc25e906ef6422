#pragma once

#include "sim/simdevice.h"

#include <string>

namespace dkssim {

enum class EFaultType
{
    NoAnswer,     // say nothing
    Delay,        // answer after `value` ms
    BadChecksum,  // corrupt the CRC (RTU) or LRC (ASCII)
    Truncate,     // send only the first `value` bytes (0: half the frame)
    Exception,    // answer with exception code `value`
    WrongId,      // identification text of another model
    WrongSerial,  // another serial number
    Drop,         // close the connection (modem: NO CARRIER) instead of answering
    Garbage,      // `value` stray bytes before the answer
    Trailing,     // `value` stray bytes right behind a complete answer
    Pause,        // stop for `value` ms in the middle of the answer
    LongCount,    // a byte count `value` more than the bytes sent, checksum valid
};

// One injected fault: which device and request kind it hits, and how often.
struct SFault
{
    int address = 0;             // 0: every device
    EReqKind request = EReqKind::Any;
    EFaultType type = EFaultType::NoAnswer;
    int value = 0;
    int after = 0;               // matching requests that still pass before the fault starts
    int times = -1;              // how many requests it hits; -1: all from then on
    int seen = 0;                // matching requests so far (state)
};

// "address=1,request=arch,fault=drop,after=3,times=1,value=0"; `drop=K` and the other
// `fault=value` short forms are accepted too ("delay=800", "exception=4", "garbage=5").
bool ParseFault(const std::string& text, SFault& fault, std::string& error);
const char* FaultTypeName(EFaultType type);
std::string DescribeFault(const SFault& fault);

}  // namespace dkssim
