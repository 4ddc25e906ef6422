#pragma once

#include <QString>

#include <cstdint>

// A device clock's deviation from the computer's (device minus computer, seconds) as the
// windows show it: " +5с.", " -1ч. 2м. 3с.", " +2д. 0ч. 0м. 7с."; empty within one second.
QString ClockDeviationText(int64_t deviation);
