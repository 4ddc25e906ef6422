/*
 * Each list is built once on its first call and returned by reference, so every caller shares the
 * same vector.
 */
#include "link/serialspeeds.h"

const std::vector<uint32_t>& ComSpeeds()
{
    static const std::vector<uint32_t> speeds{2400, 9600, 19200, 115200};
    return speeds;
}

const std::vector<uint32_t>& ModemSpeeds()
{
    static const std::vector<uint32_t> speeds{300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    return speeds;
}
