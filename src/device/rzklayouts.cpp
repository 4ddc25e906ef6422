/*
 * Collects the wire layout of every record type into one list: current data, archive records and
 * parameter blocks, each taken from its type's Layout().
 */
#include "device/rzkarchrec.h"
#include "device/rzkcurdata.h"
#include "device/rzkparam.h"
#include "device/wireconv.h"

#include <array>

std::span<const SWireLayout* const> AllWireLayouts()
{
    // The array is built once; its size must match the initializers, since any missing entry would
    // be null.
    static const std::array<const SWireLayout*, 17> all = {
        &_CUR_DATA_RZK04::Layout(), &_CUR_DATA_RZK05::Layout(), &_CUR_DATA_RZK1732::Layout(),
        &_ARCH_REC_RZK04::Layout(), &_ARCH_REC_RZK05::Layout(),   &_CONT_RZK04::Layout(),
        &_PUMP_RZK04::Layout(),     &_WEEK_RZK04::Layout(),       &_SENS_RZK04::Layout(),
        &_SENS_RZK04P::Layout(),    &_SENS_RZK05::Layout(),       &_SENS_RZK0432::Layout(),
        &_SENS_RZK0532::Layout(),   &_SENS_RZK1732::Layout(),     &_SYSTEM_RZK05::Layout(),
        &_SYSTEM_RZK0432::Layout(), &_SYSTEM_RZK1732::Layout(),
    };
    return all;
}
