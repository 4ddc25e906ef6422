#pragma once

#include "device/rzktime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

// System settings blocks of the two-system models (types 2, 3, 4, 5, 7): one block per control
// system, in host byte order. The field tables below are the single description of these blocks:
// the parameter pages are laid out from them, and a block is built from page values, page values
// are filled from a block and two blocks are compared by walking them.

// The nested pages of a system group that show its fields. The weekly program has its own
// 28 hours in CSysFieldValues; the system kind and the time of writing are shown on the system
// page itself.
enum ESysPage : uint8_t
{
    SYS_PAGE_LOOP = 0,     // "Контур"
    SYS_PAGE_PUMPS = 1,    // "Насосы"
    SYS_PAGE_GRAPHS = 2,   // "Графики"
    SYS_PAGE_SENSORS = 3,  // "Настройки датчиков": a group of its own, not part of a system
};

enum ESysFieldKind : uint8_t
{
    SF_NUMBER,      // the shown value times the scale, truncated toward zero
    SF_LIST,        // index of the selected item
    SF_LIST_PLUS1,  // index of the selected item plus 1
    SF_CHECK,       // 1 when checked, else 0
    SF_BIT_LIST,    // index (0 or 1) of the selected item, held in one bit of a byte
};

struct SSysField
{
    ESysPage page;
    uint16_t control;  // control id on its page (ids repeat across pages, never within one)
    uint8_t offset;    // byte offset in the block
    uint8_t bits;      // 16: 16-bit field (signed unless unsignedWord); 8: unsigned byte
    ESysFieldKind kind;
    uint16_t scale;    // SF_NUMBER only; 1 otherwise
    const char16_t* label;       // label for system kind 1 (heating), or the only label
    const char16_t* labelKind2;  // label for system kind 2 (hot water), or nullptr when it does not vary
    std::span<const char16_t* const> choices;  // items of a list field, in code order
    bool clampToChoices;  // a refresh selects the first or last item for a code outside the list
    bool unsignedWord;    // a 16-bit field that holds 0..65535 (single-loop groups)
    uint8_t bit = 0;      // SF_BIT_LIST: the bit of the byte that holds the item index
    bool signedByte = false;  // an 8-bit number that holds -128..127
};

constexpr int SYS_WEEK_SWITCH_COUNT = 28;
// Shown and stored for "no switching"; a block hour of 25 or more reads as this on model type 2.
constexpr uint8_t SYS_WEEK_NO_SWITCH = 24;

struct SSysLayout
{
    int type_dev;
    int size;            // block size in bytes
    int weekOffset;      // first of the 28 (hour, minute) pairs
    bool keepByte4;      // byte 4 is taken over from the block last read (types 3 and 7)
    const std::vector<SSysField>* fields;
};

// The title of a page's tab.
QString GetPageTitle(ESysPage page);

// Layout of a model's system blocks, or nullptr for a model without them.
const SSysLayout* GetSysLayout(int type_dev);
// The fields of a model's system blocks in block order (empty for a model without them).
std::span<const SSysField> GetSysFields(int type_dev);
// The field a control of a page edits, or nullptr.
const SSysField* FindSysField(int type_dev, ESysPage page, int control);
// Whether the parameter pages of a model show a nested page of its system groups: model type 2
// all four (the weekly program included), types 3 and 7 no weekly program, type 4 "Контур" and
// "Насосы", type 5 "Контур" only. Fields of a page a model does not show keep what was read.
bool IsSysPageShown(int type_dev, ESysPage page);
bool IsSysWeekShown(int type_dev);
// The label a field's control shows while the system has the given kind.
QString GetSysFieldLabel(const SSysField& field, int systemKind);
// The items of a list field (empty for other fields).
QStringList GetSysFieldChoices(const SSysField& field);

// What the pages of one system group show: "control id → value" per page, plus the values that
// are only taken over (system kind, byte 4), the time of writing and the weekly program hours.
class CSysFieldValues
{
public:
    CSysFieldValues();

    void Set(ESysPage page, int control, double value);
    // The value of a control, or `otherwise` when the page never set it.
    double Get(ESysPage page, int control, double otherwise = 0.0) const;
    bool Has(ESysPage page, int control) const;
    const std::map<std::pair<int, int>, double>& All() const { return m_values; }

    uint8_t systemKind = 0;   // byte 5
    uint8_t byte4 = 0;        // kept for types 3 and 7 only
    _DATE_TIME_RZK timeWritten{};  // last writing into the device (bytes 0..3), shown only
    // Hour of each switching time in block order; minutes are always 0.
    std::array<uint8_t, SYS_WEEK_SWITCH_COUNT> weekHours{};

private:
    std::map<std::pair<int, int>, double> m_values;
};

// The block (host order) a page's values stand for: zeros where no field is named, the time of writing 0.
// Empty for a model without system blocks. A field whose control the values do not hold stays 0.
QByteArray BuildSystemBlock(int type_dev, const CSysFieldValues& values);
// The page values a block stands for; false (and `values` untouched) for a model without system
// blocks or a block of the wrong size. Every field is filled, also those on pages the model does
// not show, so that a block built back from the values keeps them instead of sending zeros.
bool FillSystemFields(int type_dev, std::span<const uint8_t> block, CSysFieldValues& values);
bool FillSystemFields(int type_dev, const QByteArray& block, CSysFieldValues& values);
// True when any named field differs (the weekly program by its hours only). Blocks of a wrong
// size, or of a model without system blocks, always differ.
bool SystemBlocksDiffer(int type_dev, std::span<const uint8_t> a, std::span<const uint8_t> b);
bool SystemBlocksDiffer(int type_dev, const QByteArray& a, const QByteArray& b);

// Number held in a field for a shown value: value times scale, truncated toward zero, kept
// within the field's width. A value a hair below a whole step (0.29 × 100 = 28.999…) counts as
// the step it was typed as.
int32_t ScaleToField(double value, unsigned scale, unsigned bits, bool unsignedWord = false, bool signedByte = false);

// One field of a block, read and written as its page shows it: a scaled number, a list item
// index or a check mark. The block must be long enough for the field.
int32_t ReadFieldCode(const SSysField& field, std::span<const uint8_t> block);
double ReadShownValue(const SSysField& field, std::span<const uint8_t> block);
void WriteShownValue(const SSysField& field, double shown, QByteArray& block);
// The text a page shows for a field's stored code: the number with the decimals its scale
// gives, the list item, or "да"/"нет" for a check box.
QString FormatFieldCode(const SSysField& field, int32_t code);
