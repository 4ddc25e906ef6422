#pragma once

#include "widgets/ledbutton.h"

#include <cstdint>
#include <vector>

// What the current data pages show, as tables: each value field and each LED with its
// place, caption and source in the current values record. One page builder walks them.

// How a field of the record becomes its text.
enum class ECurConv
{
    SystemKindHigh,  // byte, bits 4..7: the kind of system A
    SystemKindLow,   // byte, bits 0..3: the kind of system B
    SystemKind,      // byte: the kind of the one system
    StateWord,       // 16 bits with the model's vocabulary
    Temperature,     // signed 16 bits
    Pressure,        // 16 bits
    Voltage,         // unsigned 16 bits
    RunTime,         // unsigned 32 bits
    AnalogOutput,    // signed 16 bits; negative: switched off
    TnvSource,       // byte: where the outside temperature of the calculation came from
};

// Where a value field sits on the page.
enum class ECurPlace
{
    SystemA,  // the box "Система A"
    SystemB,  // the box "Система B"
    Common,   // beside the boxes
};

struct SCurValueRow
{
    int control;
    const char* label;  // null: the top or second line of a system box, shown without a label
    ECurPlace place;
    int offset;
    ECurConv conv;
    unsigned models;  // bit n set: model type n shows the field
};

struct SCurLed
{
    int control;
    int bit;
    const char* caption;
};

struct SCurLedGroup
{
    const char* title;  // null: the LEDs stand without a box
    CLedButton::ELedColour onColour;
    bool captionLeft;
    int offset;  // the byte holding the bits
    std::vector<SCurLed> leds;
};

struct SCurVarLayout
{
    int templateId;
    bool twoSystems;
    std::vector<SCurValueRow> values;
    std::vector<SCurLedGroup> ledGroups;
};

// The layout of a model's page (models 1 and 6 share one, 2 and 4 another); nullptr for an
// unknown model. Rows of other models are left in and skipped by `IsShownFor`.
const SCurVarLayout* GetCurVarLayout(int type_dev);
inline bool IsShownFor(const SCurValueRow& row, int type_dev) { return (row.models >> type_dev) & 1u; }

// The text of "Источник получения значения Тнв" for its byte; empty for an unknown source.
const char* GetTnvSourceText(uint8_t source);
