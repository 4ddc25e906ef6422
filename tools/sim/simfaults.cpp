/*
 * Parses and describes injected faults. ParseFault resets the fault, then reads the key/value
 * items from SplitKeyValues, accepting both fault=NAME and short forms where the fault name is the
 * key. It then applies per-type rules. FaultTypeName and DescribeFault turn a fault back into text
 * for logs, using the same name table as parsing.
 */
#include "sim/simfaults.h"

#include "sim/simoptparse.h"

namespace dkssim {

namespace {

struct SFaultName
{
    EFaultType type;
    const char* name;
};
// Parsing and naming both walk this table, so each name is at once the accepted option text and
// the logged text.
constexpr SFaultName kFaultNames[] = {
    {EFaultType::NoAnswer, "noanswer"}, {EFaultType::Delay, "delay"},         {EFaultType::BadChecksum, "badcrc"},
    {EFaultType::Truncate, "truncate"}, {EFaultType::Exception, "exception"}, {EFaultType::WrongId, "wrongid"},
    {EFaultType::WrongSerial, "wrongserial"}, {EFaultType::Drop, "drop"},     {EFaultType::Garbage, "garbage"},
    {EFaultType::Trailing, "trailing"},       {EFaultType::Pause, "pause"},   {EFaultType::LongCount, "longcount"},
};

bool ParseFaultType(const std::string& text, EFaultType& type)
{
    for (const SFaultName& f : kFaultNames)
        if (text == f.name) {
            type = f.type;
            return true;
        }
    return false;
}

}  // namespace

const char* FaultTypeName(EFaultType type)
{
    for (const SFaultName& f : kFaultNames)
        if (f.type == type)
            return f.name;
    return "?";
}

bool ParseFault(const std::string& text, SFault& fault, std::string& error)
{
    fault = SFault{};
    bool haveType = false;
    bool haveTimes = false;
    // Later items override earlier ones; for example, "delay=800,value=900" leaves value 900. An
    // item whose number is out of range falls through to the error branch.
    for (const auto& [key, value] : SplitKeyValues(text)) {
        long number = 0;
        EFaultType type{};
        if (key == "address" && ParseNumber(value, 0, 247, number)) {
            fault.address = static_cast<int>(number);
        } else if (key == "request") {
            if (!ParseReqKind(value, fault.request)) {
                error = "unknown request kind '" + value + "'";
                return false;
            }
        } else if (key == "fault" && ParseFaultType(value, type)) {
            fault.type = type;
            haveType = true;
        } else if (ParseFaultType(key, type) && (value.empty() || ParseNumber(value, 0, 600000, number))) {
            fault.type = type;
            fault.value = static_cast<int>(number);
            haveType = true;
        } else if (key == "value" && ParseNumber(value, 0, 600000, number)) {
            fault.value = static_cast<int>(number);
        } else if (key == "after" && ParseNumber(value, 0, 1000000, number)) {
            fault.after = static_cast<int>(number);
        } else if (key == "times" && ParseNumber(value, -1, 1000000, number)) {
            fault.times = static_cast<int>(number);
            haveTimes = true;
        } else {
            error = "bad fault item '" + key + (value.empty() ? "" : "=" + value) + "'";
            return false;
        }
    }
    if (!haveType) {
        error = "fault kind missing in '" + text + "'";
        return false;
    }
    if (fault.type == EFaultType::Drop) {
        // drop=K: the connection goes down at the request after K answered ones, once.
        fault.after = fault.value ? fault.value : fault.after;
        if (!haveTimes)
            fault.times = 1;
    }
    // These two types are forced onto their request kind, overriding any request= item.
    if (fault.type == EFaultType::WrongId)
        fault.request = EReqKind::Id;
    if (fault.type == EFaultType::WrongSerial)
        fault.request = EReqKind::Serial;
    return true;
}

// For example, address 1, request arch, drop with value 3, after 3 and times 1 gives "drop=3 on
// arch requests of address 1, after 3, 1 time(s)". A zero value, a zero after and times -1 are
// left out.
std::string DescribeFault(const SFault& f)
{
    std::string s = std::string(FaultTypeName(f.type));
    if (f.value)
        s += "=" + std::to_string(f.value);
    s += " on " + std::string(ReqKindName(f.request)) + " requests";
    s += f.address ? " of address " + std::to_string(f.address) : " of every device";
    if (f.after)
        s += ", after " + std::to_string(f.after);
    if (f.times >= 0)
        s += ", " + std::to_string(f.times) + " time(s)";
    return s;
}

}  // namespace dkssim
