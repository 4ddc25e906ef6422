#pragma once

#include "device/systemblock.h"

#include <QByteArray>
#include <QString>

#include <span>

// Sensor settings groups (area 15) as the "Настройки датчиков" pages show them, for the
// two-system models (types 2, 3, 4, 5, 7) and model 6. The fields use the description of the
// system blocks, so pages, the command line and the group comparison read one table. (Model 1
// keeps its single field with the other single-loop groups.)

// A frame of the page with the fields it holds, in page order.
struct SSensSection
{
    const char16_t* title;  // nullptr: the fields stand on the page itself
    std::span<const uint16_t> controls;
};

struct SSensGroupLayout
{
    int type_dev;
    int size;              // block size in bytes
    int timeOffset;        // the packed time of the last writing
    int checkOffset;       // the 32-bit check word, or -1 where the block has none
    std::span<const SSysField> fields;  // in block order
    std::span<const SSensSection> sections;
    // Bytes beyond the page fields that the comparison looks at: model 6 compares all 32 of its
    // settings bytes.
    std::span<const uint8_t> comparedBytes;
};

// The sensor group layout of a model, or nullptr where it has no positioned fields.
const SSensGroupLayout* GetSensGroupLayout(int type_dev);
// The field a control of the sensor page edits, or nullptr.
const SSysField* FindSensField(int type_dev, int control);

// The block a page's values stand for. Bytes (and bits) no field names come from `lastRead` when
// it has the group's size, so a write hands the device back what it holds; the time of writing
// and the check word are 0, as is everything without such a block. Empty without a layout. A
// field whose control the values do not hold stays 0.
QByteArray BuildSensGroupBlock(int type_dev, const CSysFieldValues& values, const QByteArray& lastRead);
// The page values a block stands for, with the time of writing; false (and `values` untouched)
// without a layout or for a block of the wrong size.
bool FillSensGroupFields(int type_dev, const QByteArray& block, CSysFieldValues& values);
// True when a field the page edits (or a compared byte) differs. Blocks of a wrong size, or of a model
// without a layout, always differ.
bool SensGroupsDiffer(int type_dev, const QByteArray& a, const QByteArray& b);
