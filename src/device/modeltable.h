#pragma once

#include <QString>

#include <cstdint>

class COperationContext;

// Model type codes (type_dev). 0 is "no model".
enum EDevType : int
{
    DEV_NONE = 0,
    DEV_RZK04M_03 = 1,
    DEV_RZK05M_03 = 2,
    DEV_RZK04M_32 = 3,
    DEV_RZK05M_32 = 4,
    DEV_RZK17M_32 = 5,
    DEV_RZK04P_03 = 6,
    DEV_RZK04M_36 = 7,
};
constexpr int DEV_TYPE_COUNT = 7;

// The 19 register areas of the register map.
enum ERegArea : int
{
    AREA_ID_STR = 0,        // identification text, 16 registers
    AREA_SER_NUM = 1,       // serial number, 3 registers
    AREA_CUR_DATA = 2,      // current data
    AREA_LAST_ARCH = 3,     // number of the last archive record
    AREA_CLOCK = 4,         // device clock, 3 registers
    AREA_ARCH_FILE = 5,     // not a range: archive file number, archive capacity in records
    AREA_ARCH_REC_LEN = 6,  // not a range: count = archive record length in registers
    AREA_SYSTEM_A = 7,      // control loop (models 1, 6); system A (others)
    AREA_PUMPS = 8,
    AREA_WEEK = 9,
    AREA_STATE = 10,
    AREA_FLAP_A = 11,
    AREA_FLAP_B = 12,
    AREA_STROKE_A = 13,
    AREA_STROKE_B = 14,
    AREA_SENSORS = 15,
    AREA_SYSTEM_B = 16,
    AREA_REG_TYPE_A = 17,
    AREA_REG_TYPE_B = 18,
};
constexpr int REG_AREA_COUNT = 19;

struct SRegArea
{
    uint16_t start = 0;
    uint16_t count = 0;
};

// Display name ("RZK-04M-03"), or "???-???-??" for an unknown code.
QString GetDevTypeName(int type_dev);
// Identification prefix ("RZK-04M-230 03"), or "???-???-??? ??".
QString GetDevTypeIdStr(int type_dev);
// Register area of a model; all zero for an unknown model or area.
SRegArea GetRegArea(int type_dev, int area);
bool IsValidDevType(int type_dev);
// Models 1 and 6: one control loop with pumps and a weekly program.
bool IsSingleLoopModel(int type_dev);
// Models 2, 3, 4, 5, 7: systems A and B.
bool IsTwoSystemModel(int type_dev);
// Archive capacity in records (0 for an unknown model).
unsigned GetArchCapacity(int type_dev);

// The display name an identification text encodes, or "???-???-??".
QString IdStrToDevTypeName(const QString& idStr);
// True when the identification text encodes the model; otherwise reports the mismatch.
bool CheckIdStr(COperationContext* ctx, int type_dev, const QString& idStr);
// True when the serial numbers are equal ignoring case; otherwise reports the mismatch.
bool CheckSerNum(COperationContext* ctx, const QString& expected, const QString& read);
// Text of a control system kind 0..5, or "Неизвестный контур".
QString GetSystemKindName(int kind);
