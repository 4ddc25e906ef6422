#pragma once

#include "device/systemblock.h"

#include <QByteArray>

#include <span>

// Settings groups of the single-loop models (types 1 and 6) as their pages show them: the
// control loop group on "Контур" and "Графики", the pump group on "Насосы", the model 1 sensor
// group on "Настройки датчиков". The tables use the field description of the system blocks, so a
// page works the same way for both families; the weekly program keeps its own switching-time
// layout (_WEEK_RZK04).

enum ELoopGroup : uint8_t
{
    LOOP_GROUP_SENS,  // model 1 only; the model 6 sensor block has no page fields here
    LOOP_GROUP_CONT,
    LOOP_GROUP_PUMP,
};

struct SLoopGroupLayout
{
    int size;  // block size in bytes
    std::span<const SSysField> fields;
    // Bytes a written block takes over from the block last read (the control loop's byte 1).
    std::span<const uint8_t> keptBytes;
};

// The layout of a group of a single-loop model, or nullptr when the model has no such group
// with page fields.
const SLoopGroupLayout* GetLoopGroupLayout(int type_dev, ELoopGroup group);

// The block a page's values stand for: zeros where no field is named, the time of writing and the
// check word 0, the kept bytes from `lastRead` (when it has the group's size). Empty without a
// layout. A field whose control the values do not hold stays 0.
QByteArray BuildLoopGroupBlock(int type_dev, ELoopGroup group, const CSysFieldValues& values,
                               const QByteArray& lastRead);
// The page values a block stands for, with the time of writing; false (and `values` untouched)
// without a layout or for a block of the wrong size.
bool FillLoopGroupFields(int type_dev, ELoopGroup group, const QByteArray& block, CSysFieldValues& values);
