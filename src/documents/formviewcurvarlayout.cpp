/*
 * Holds the static layout tables of the current-data pages and the lookup that picks one by device
 * type. Each value row gives a control id, an optional label, a place, a record offset, a
 * conversion and a set of model bits. LED groups give a title, a colour, a caption side, the
 * offset of their word, and the control, bit and caption of each LED. Every two-system model
 * shares one row list and one LED list, and the model bits in each row decide what a given type
 * shows. GetTnvSourceText turns the Тнв source byte into its caption.
 */
#include "documents/formviewcurvarlayout.h"

#include "device/modeltable.h"

namespace {

// Each model gets one bit in the mask; for example, M(3) is 8. A type code must therefore stay
// below 32 to fit in an unsigned.
constexpr unsigned M(int type_dev) { return 1u << type_dev; }

constexpr unsigned kOneSystem = M(DEV_RZK04M_03) | M(DEV_RZK04P_03);
constexpr unsigned kTwoSystems = M(DEV_RZK05M_03) | M(DEV_RZK04M_32) | M(DEV_RZK05M_32) | M(DEV_RZK17M_32) | M(DEV_RZK04M_36);
// Every two-system model except DEV_RZK04M_36 shows the system temperatures.
constexpr unsigned kTemperatures = kTwoSystems & ~M(DEV_RZK04M_36);
// Pressures also leave out DEV_RZK04M_32.
constexpr unsigned kPressures = kTemperatures & ~M(DEV_RZK04M_32);
// Pumps Н3 and Н4 appear on every two-system model except DEV_RZK04M_32.
constexpr unsigned kPumps34 = kTwoSystems & ~M(DEV_RZK04M_32);
constexpr unsigned kModel5 = M(DEV_RZK17M_32);

using C = ECurConv;
using P = ECurPlace;
using L = CLedButton::ELedColour;

// Rows of system A and system B read their own offsets, except the T2 and T3 rows, which read the
// same bytes, 26 and 28, in both boxes.
const std::vector<SCurValueRow> kTwoSystemRows = {
    {1020, nullptr, P::SystemA, 0, C::SystemKindHigh, kTwoSystems},
    {1061, nullptr, P::SystemA, 10, C::StateWord, kTwoSystems},
    {1092, "Положение аналогового выхода", P::SystemA, 72, C::AnalogOutput, kModel5},
    {1058, "Задающая температура, TA", P::SystemA, 20, C::Temperature, kTemperatures},
    {1024, "Управляющая температура, T1", P::SystemA, 24, C::Temperature, kTemperatures},
    {1025, "Температура наружного воздуха, T2", P::SystemA, 26, C::Temperature, kTemperatures},
    {1026, "Контрольная температура, T3", P::SystemA, 28, C::Temperature, kTemperatures},
    {1027, "Температура обратки, T4", P::SystemA, 30, C::Temperature, kTemperatures},
    {1032, "Давление, P1", P::SystemA, 44, C::Pressure, kPressures},

    {1021, nullptr, P::SystemB, 0, C::SystemKindLow, kTwoSystems},
    {1062, nullptr, P::SystemB, 12, C::StateWord, kTwoSystems},
    {1093, "Положение аналогового выхода", P::SystemB, 74, C::AnalogOutput, kModel5},
    {1059, "Задающая температура, TB", P::SystemB, 22, C::Temperature, kTemperatures},
    {1028, "Управляющая температура, T5", P::SystemB, 32, C::Temperature, kTemperatures},
    {1029, "Температура наружного воздуха, T2", P::SystemB, 26, C::Temperature, kTemperatures},
    {1030, "Контрольная температура, T3", P::SystemB, 28, C::Temperature, kTemperatures},
    {1031, "Температура обратки, T6", P::SystemB, 34, C::Temperature, kTemperatures},
    {1033, "Давление, P2", P::SystemB, 46, C::Pressure, kPressures},

    {1060, "Температура кристалла", P::Common, 16, C::Temperature, kTwoSystems},
    {1063, "Напряжение батареи", P::Common, 18, C::Voltage, kTwoSystems},
    {1064, "Наработка насоса, Н1", P::Common, 48, C::RunTime, kTwoSystems},
    {1075, "Наработка насоса, Н2", P::Common, 52, C::RunTime, kTwoSystems},
    {1076, "Наработка насоса, Н3", P::Common, 56, C::RunTime, kPumps34},
    {1077, "Наработка насоса, Н4", P::Common, 60, C::RunTime, kPumps34},
    {1034, "Значение Тнв, для расчета", P::Common, 36, C::Temperature, kModel5},
    {1035, "Источник получения значения Тнв", P::Common, 39, C::TnvSource, kModel5},
};

// The alarm word at offset 14 has no LEDs for bits 2 and 7. The untitled discrete-input group
// shows its captions on the left and reads the word at offset 40.
const std::vector<SCurLedGroup> kTwoSystemLeds = {
    {"Аварии и аппаратные неисправности", L::LED_RED, false, 14,
     {
         {1071, 0, "НПИТ – низкое питание"},
         {1072, 1, "ОАЦП – отказ платы сопряжения"},
         {1073, 3, "СВЯЗ – отказ блока настроек связи"},
         {1074, 4, "ДАТЧ – отказ блока настроек датчиков"},
         {1065, 5, "ПАРА – отказ блока данных настроек"},
         {1066, 6, "ПАРВ – отказ блока данных настроек"},
         {1067, 8, "КОНА – авария в контуре"},
         {1069, 9, "НАСА – авария насосов"},
         {1068, 10, "КОНВ – авария в контуре"},
         {1070, 11, "НАСВ – авария насосов"},
     }},
    {"Рабочие флаги", L::LED_GREEN, false, 8,
     {
         {1084, 0, "СБРС – перезагрузка"},
         {1085, 1, "ВРЕМ – коррекция времени"},
         {1086, 2, "КНПК – сработала кнопка"},
         {1087, 3, "ЧАСЫ – неисправность часов"},
         {1088, 4, "НАСТ – неисправность настроек конфигурации"},
         {1089, 5, "ОАЦП – неисправность платы сопряжения"},
         {1090, 6, "НПИТ – низкое питание"},
         {1091, 7, "АРХВ – ошибка архива"},
     }},
    {nullptr, L::LED_BLUE, true, 40,
     {
         {1078, 0, "Сигнал дискретного входа, D1"},
         {1079, 1, "Сигнал дискретного входа, D2"},
         {1080, 2, "Сигнал дискретного входа, D3"},
         {1081, 3, "Сигнал дискретного входа, D4"},
         {1082, 4, "Сигнал дискретного входа, D5"},
         {1083, 5, "Сигнал дискретного входа, D6"},
     }},
};

// The four LED groups read 2-byte words at offsets 12 to 15, which overlap. Since their bits stop
// at 7, each group uses only the byte at its own offset.
const SCurVarLayout kOneSystemLayout = {
    353,
    false,
    {
        {1020, nullptr, P::SystemA, 0, C::SystemKind, kOneSystem},
        {1061, nullptr, P::SystemA, 10, C::StateWord, kOneSystem},
        {1022, "Задающая температура, T0", P::SystemA, 22, C::Temperature, kOneSystem},
        {1024, "Управляющая температура, T1", P::SystemA, 24, C::Temperature, kOneSystem},
        {1025, "Температура наружного воздуха, T2", P::SystemA, 26, C::Temperature, kOneSystem},
        {1026, "Контрольная температура, T3", P::SystemA, 28, C::Temperature, kOneSystem},
        {1027, "Аварийная температура, T4", P::SystemA, 30, C::Temperature, kOneSystem},
        {1054, "Напряжение батареи", P::Common, 18, C::Voltage, kOneSystem},
    },
    {
        {" Отказы ", L::LED_RED, false, 12,
         {
             {1023, 0, "ТЕРМ отказ нужного термодатчика"},
             {1028, 1, "АВАР режим аварийного поддержания температуры"},
             {1029, 2, "СУХХ сухой ход по насосам"},
             {1030, 3, "СТОП останов насоса"},
         }},
        {" События ", L::LED_GREEN, false, 13,
         {
             {1031, 0, "СБРС перезагрузка"},
             {1032, 1, "КОРЧ коррекция времени"},
             {1033, 2, "КНПК нажатие кнопки"},
             {1034, 3, "НИЖЕ понижение"},
             {1035, 4, "ГВЫК режим выключения ГВС"},
             {1036, 5, "ОГРТ режим ограничения при поддержании температуры"},
             {1037, 6, "РЗРВ автоматический ввод резерва"},
         }},
        {" Ошибки ", L::LED_RED, false, 14,
         {
             {1038, 0, "ОТКЗ отказ критическая неисправность"},
             {1039, 1, "ОШБП ошибка памяти"},
             {1040, 2, "ЧАСЫ ошибка часов"},
             {1041, 3, "ДАТЧ отказ нужного термодатчика"},
             {1042, 4, "АВАР режим аварии"},
             {1043, 5, "СУХХ сухой ход по насосам"},
             {1044, 6, "СТОП останов резервного насоса"},
             {1045, 7, "АРХВ ошибка архива"},
         }},
        {" Неисправности ", L::LED_RED, false, 15,
         {
             {1046, 0, "НПИТ низкое питание"},
             {1047, 1, "ВХОД неисправность входов"},
             {1048, 2, "НОМР ошибка блока идентификации"},
             {1049, 3, "НСВЗ ошибка блока связи"},
             {1050, 4, "НКНТ ошибка блока настроек контура"},
             {1051, 5, "ННАС ошибка блока настроек насоса"},
             {1052, 6, "ННЕД ошибка блока настроек недельной программы"},
             {1053, 7, "НДАТ ошибка блока настроек датчиков"},
         }},
    },
};

// These four layouts differ only in their first member; the rows and LEDs are the same shared
// tables.
const SCurVarLayout kLayout106 = {106, true, kTwoSystemRows, kTwoSystemLeds};
const SCurVarLayout kLayout403 = {403, true, kTwoSystemRows, kTwoSystemLeds};
const SCurVarLayout kLayout413 = {413, true, kTwoSystemRows, kTwoSystemLeds};
const SCurVarLayout kLayout424 = {424, true, kTwoSystemRows, kTwoSystemLeds};

} // namespace

const SCurVarLayout* GetCurVarLayout(int type_dev)
{
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03: return &kOneSystemLayout;
    case DEV_RZK05M_03:
    // DEV_RZK05M_03 and DEV_RZK05M_32 share one layout; their pages still differ in state-word
    // text and row masks by type.
    case DEV_RZK05M_32: return &kLayout106;
    case DEV_RZK04M_32: return &kLayout403;
    case DEV_RZK17M_32: return &kLayout413;
    case DEV_RZK04M_36: return &kLayout424;
    default: return nullptr;
    }
}

const char* GetTnvSourceText(uint8_t source)
{
    switch (source) {
    case 1: return "внешний";
    case 2: return "RZK";
    case 3: return "сглаживание T2";
    case 4: return "значение по ошибке";
    // Any other source byte, 0 included, gives an empty caption.
    default: return "";
    }
}
