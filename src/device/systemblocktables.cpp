// Field tables of the system settings blocks, one per model layout.
#include "device/modeltable.h"
#include "device/systemblock.h"

#include <algorithm>
#include <initializer_list>

namespace {

using Choices = std::span<const char16_t* const>;

// Every number field is a signed 16-bit word with no choices; a null labelKind2 keeps one label
// for both system kinds.
constexpr SSysField Num(ESysPage page, uint16_t control, uint8_t offset, uint16_t scale, const char16_t* label,
                        const char16_t* labelKind2 = nullptr)
{
    return {page, control, offset, 16, SF_NUMBER, scale, label, labelKind2, {}, false, false};
}

// A one-byte list that stores the item index directly, with no clamping.
constexpr SSysField List8(ESysPage page, uint16_t control, uint8_t offset, const char16_t* label, Choices choices)
{
    return {page, control, offset, 8, SF_LIST, 1, label, nullptr, choices, false, false};
}

// A one-byte check box: the code is 1 when checked and 0 otherwise.
constexpr SSysField Check8(ESysPage page, uint16_t control, uint8_t offset, const char16_t* label)
{
    return {page, control, offset, 8, SF_CHECK, 1, label, nullptr, {}, false, false};
}

// The caller chooses the width; clamping to the choices applies only when asked for.
constexpr SSysField ListPlus1(ESysPage page, uint16_t control, uint8_t offset, uint8_t bits, const char16_t* label,
                              Choices choices, bool clamp = false)
{
    return {page, control, offset, bits, SF_LIST_PLUS1, 1, label, nullptr, choices, clamp, false};
}

// Items are listed in code order, so code 0 selects the first item.
constexpr const char16_t* kModes[] = {u"СТОП", u"АВТО", u"НОРМ", u"НИЖЕ"};
// Used by plus-one lists only, so code 1 selects "1" and code 6 selects "6".
constexpr const char16_t* kSensorNumbers[] = {u"1", u"2", u"3", u"4", u"5", u"6"};
// The H of the weekly and daily rotations is a Latin letter, the Н of the others Cyrillic.
constexpr const char16_t* kPumpTypes05[] = {u"ВЫКЛ", u"Н1 пост", u"Н2 пост", u"Н% мес", u"H% нед", u"H% сут"};
// The same items as kPumpTypes05 plus a seventh, so code 6 exists only in the 188-byte layouts.
constexpr const char16_t* kPumpTypes0432[] = {u"ВЫКЛ",   u"Н1 пост", u"Н2 пост", u"Н% мес",
                                              u"H% нед", u"H% сут",  u"Прогон"};
// A plus-one list: code 1 selects the first sensor and code 3 the last.
constexpr const char16_t* kMakeUpSensors[] = {u"ДР-Д", u"ЭКМ", u"Р2"};
constexpr const char16_t* kOutputTypes[] = {u"Реле", u"0-10В", u"2-10В"};

// One-letter page aliases that keep the table rows short.
constexpr ESysPage L = SYS_PAGE_LOOP;
constexpr ESysPage P = SYS_PAGE_PUMPS;
constexpr ESysPage G = SYS_PAGE_GRAPHS;

// The outside-air points of a heating graph, coldest first.
constexpr const char16_t* kTnv25 = u"Тнв = -25°С";
// The spacing inside these labels is part of the text the page shows.
constexpr const char16_t* kTnv15 = u"Тнв = -15°С";
constexpr const char16_t* kTnv5 = u"Тнв = - 5°С";
constexpr const char16_t* kTnv0 = u"Тнв =   0°С";
constexpr const char16_t* kTnvP5 = u"Тнв = + 5°С";
constexpr const char16_t* kTnvP10 = u"Тнв = +10°С";
constexpr const char16_t* kMax = u"Максимум";
constexpr const char16_t* kMin = u"Минимум";
constexpr const char16_t* kShift = u"Смещение";
// The heat-carrier points of a limitation graph.
constexpr const char16_t* kTkt120 = u"Ткт = +120 °С";
constexpr const char16_t* kTkt100 = u"Ткт = +100 °С";
constexpr const char16_t* kTkt90 = u"Ткт = +90 °С";
constexpr const char16_t* kTkt80 = u"Ткт = +80 °С";
constexpr const char16_t* kTkt75 = u"Ткт = +75 °С";
constexpr const char16_t* kTkt70 = u"Ткт = +70 °С";

// Labels shared by the 140-byte and 188-byte tables.
constexpr const char16_t* kMode = u"Режим работы";
constexpr const char16_t* kCoef = u"Коэффициент управления, сек/°С";
constexpr const char16_t* kStroke = u"Время полного хода, сек";
constexpr const char16_t* kSetNorm = u"Задающая температура в \"НОРМ\", °С";
constexpr const char16_t* kEmSensor = u"Номер аварийного датчика";
constexpr const char16_t* kEmLow = u"Нижний порог аварийного режима, °С";
constexpr const char16_t* kEmUp = u"Верхний порог аварийного режима, °С";
constexpr const char16_t* kLimLow = u"Нижний порог режима ограничения, °С";
constexpr const char16_t* kLimUp = u"Верхний порог режима ограничения, °С";
constexpr const char16_t* kPumpType = u"Тип управления насосами";
constexpr const char16_t* kPresLow = u"Нижний порог давления аварии, МПа.";
constexpr const char16_t* kPresUp = u"Верхний порог давления аварии, МПа.";
constexpr const char16_t* kUseGraph = u"Использовать график";
// Label 1244 of the "Контур" page; its T is a Latin letter.
constexpr const char16_t* kHeatOff = u"Tнв отключения отопления, °С";
constexpr const char16_t* kDhwPriority = u"Приоритет ГВС в системе \"СО+ГВ\"";

// Model type 2, 140 bytes. Its varying labels carry no unit.
constexpr SSysField kSystem05Fields[]{
    // Offsets rise from 7 to 138 inside the 140-byte block. No field touches bytes 72..127, which
    // hold the weekly pairs at weekOffset 72, because the fields jump from 67 to 129. Temperatures
    // here use scale 100 and the pressure thresholds scale 1000. Only the emergency sensor list is
    // clamped, so a stored 0 selects sensor 1 and 7 or more selects sensor 6.
    List8(L, 1095, 7, kMode, kModes),
    Num(L, 1097, 8, 10, kCoef),
    Num(L, 1098, 12, 1, u"Период управления", u"Максимальный период"),
    Num(L, 1100, 14, 1, kStroke),
    Num(L, 1099, 16, 100, kSetNorm),
    Num(L, 1102, 18, 100, u"Снижение задающей температуры", u"Задающая температура"),
    ListPlus1(L, 1096, 20, 16, kEmSensor, kSensorNumbers, true),
    Num(L, 1103, 22, 100, kEmLow),
    Num(L, 1104, 24, 100, kEmUp),
    Num(G, 1205, 26, 100, kMax),
    Num(G, 1107, 28, 100, kTnv25),
    Num(G, 1207, 30, 100, kTnv15),
    Num(G, 1209, 32, 100, kTnv5),
    Num(G, 1211, 34, 100, kTnv0),
    Num(G, 1213, 36, 100, kTnvP5),
    Num(G, 1215, 38, 100, kTnvP10),
    Num(G, 1217, 40, 100, kMin),
    Num(G, 1219, 42, 100, kShift),
    Num(L, 1105, 44, 100, kLimLow),
    Num(L, 1106, 46, 100, kLimUp),
    Num(G, 1206, 48, 100, kMax),
    Num(G, 1270, 50, 100, kTkt120),
    Num(G, 1272, 52, 100, kTkt100),
    Num(G, 1274, 54, 100, kTkt90),
    Num(G, 1276, 56, 100, kTkt80),
    Num(G, 1278, 58, 100, kTkt75),
    Num(G, 1280, 60, 100, kTkt70),
    Num(G, 1218, 62, 100, kMin),
    Num(G, 1220, 64, 100, kShift),
    Check8(G, 1221, 67, u"Разрешение ограничения по теплоносителю"),
    List8(P, 1135, 129, kPumpType, kPumpTypes05),
    Num(P, 1222, 132, 1, u"Время ожидания переключения на резерв, сек"),
    Num(P, 1228, 134, 1, u"Время перезапуска при выключении, мин"),
    Num(L, 1224, 136, 1000, kPresLow),
    Num(L, 1226, 138, 1000, kPresUp),
};

// Fields of the 188-byte blocks common to types 3, 4, 5 and 7 (all but the one that moves).
constexpr SSysField kSystem0432Common[]{
    // Offsets rise from 7 to 122 and leave room for the layout-specific fields at 88, 92, 93..97,
    // 116..119 and 128..131 before the weekly pairs at 132. Temperatures are stored unscaled here,
    // where type 2 uses scale 100, so one control id carries different scales in different
    // layouts. Control ids 1096 and 1252 appear on two pages each, which is allowed because
    // lookups match on the page too.
    List8(L, 1095, 7, kMode, kModes),
    Num(L, 1097, 8, 10, kCoef),
    Num(L, 1098, 12, 1, u"Период управления, мин", u"Максимальный период, сек"),
    Num(L, 1100, 14, 1, kStroke),
    Num(L, 1099, 16, 1, kSetNorm),
    Num(L, 1102, 18, 1, u"Снижение задающей температуры, °С", u"Задающая температура, °С"),
    Num(L, 1105, 24, 1, kLimLow),
    Num(L, 1106, 26, 1, kLimUp),
    Num(L, 1103, 28, 1, kEmLow),
    Num(L, 1104, 30, 1, kEmUp),
    ListPlus1(L, 1096, 32, 16, kEmSensor, kSensorNumbers),
    // "Температурный график", Тсо=f(T2)
    Num(G, 1219, 34, 1, kShift),
    Num(G, 1205, 36, 1, kMax),
    Num(G, 1107, 38, 1, kTnv25),
    Num(G, 1207, 40, 1, kTnv15),
    Num(G, 1209, 42, 1, kTnv5),
    Num(G, 1211, 44, 1, kTnv0),
    Num(G, 1213, 46, 1, kTnvP5),
    Num(G, 1215, 48, 1, kTnvP10),
    Num(G, 1217, 50, 1, kMin),
    // "График ограничения", Тог = f(T2)
    Num(G, 1206, 52, 1, kMax),
    Num(G, 1119, 54, 1, kTnv25),
    Num(G, 1208, 56, 1, kTnv15),
    Num(G, 1210, 58, 1, kTnv5),
    Num(G, 1212, 60, 1, kTnv0),
    Num(G, 1214, 62, 1, kTnvP5),
    Num(G, 1216, 64, 1, kTnvP10),
    Num(G, 1218, 66, 1, kMin),
    // "График ограничения", Тсо = f(T3)
    Num(G, 1222, 68, 1, kMax),
    Num(G, 1122, 70, 1, kTkt120),
    Num(G, 1223, 72, 1, kTkt100),
    Num(G, 1224, 74, 1, kTkt90),
    Num(G, 1225, 76, 1, kTkt80),
    Num(G, 1226, 78, 1, kTkt75),
    Num(G, 1227, 80, 1, kTkt70),
    Num(G, 1228, 82, 1, kMin),
    Check8(G, 1251, 85, kUseGraph),
    Check8(G, 1252, 87, kUseGraph),
    List8(P, 1135, 101, kPumpType, kPumpTypes0432),
    Num(P, 1252, 102, 1, u"Время разгона, сек"),
    Num(P, 1254, 104, 1, u"Время торможения, сек"),
    Num(P, 1256, 106, 1, u"Время перезапуска, мин"),
    Num(P, 1258, 108, 1, u"Ограничение количества перезапусков"),
    Num(P, 1260, 110, 1, u"Время прогона, сек"),
    ListPlus1(P, 1096, 115, 8, u"Датчик подпитки", kMakeUpSensors),
    Num(P, 1265, 120, 1, u"Задержка включения насоса, сек"),
    Num(P, 1267, 122, 1, u"Ограничение работы насоса, мин"),
};

// The only field whose offset differs between the 188-byte layouts: it sits at 92 for the two
// DEV_RZK04M models and DEV_RZK05M_32. For system kind 2 the label becomes the hot-water priority
// text.
constexpr SSysField kHeatOffAt92[]{Num(L, 1107, 92, 1, kHeatOff, kDhwPriority)};
// At 88 for DEV_RZK17M_32, because a 16-bit word at 92 would overlap the output-type byte at 93.
constexpr SSysField kHeatOffAt88[]{Num(L, 1107, 88, 1, kHeatOff, kDhwPriority)};

// These pressure thresholds use scale 100 and their own control ids, unlike type 2, which uses
// scale 1000 and controls 1224 and 1226.
constexpr SSysField kSystem0532Additions[]{
    Num(P, 1271, 116, 100, u"Давление подпитки, МПа"),
    Num(P, 1273, 118, 100, u"Дифференциал подпитки, МПа"),
    Num(L, 1108, 128, 100, kPresLow),
    Num(L, 1109, 130, 100, kPresUp),
};

// The regulation type byte is also the one that the valve service reads on its own.
constexpr SSysField kSystem1732Additions[]{
    // A one-byte list at 93 followed by two thresholds at scale 10, so a shown 55.5 stores 555.
    List8(L, 1101, 93, u"Тип выхода регулирования", kOutputTypes),
    Num(L, 1111, 94, 10, u"Верхний порог аналогового выхода, %"),
    Num(L, 1112, 96, 10, u"Нижний порог аналогового выхода, %"),
};

// Concatenates the parts and sorts them by offset, so each layout lists its fields in block order
// whatever order the parts are given in. std::sort is not stable, but the offsets within each
// joined layout are distinct, so the result is fully determined.
std::vector<SSysField> Join(std::initializer_list<std::span<const SSysField>> parts)
{
    std::vector<SSysField> fields;
    for (const auto& part : parts)
        fields.insert(fields.end(), part.begin(), part.end());
    std::sort(fields.begin(), fields.end(),
              [](const SSysField& a, const SSysField& b) { return a.offset < b.offset; });
    return fields;
}

}  // namespace

// Built on first use, constant afterwards.
const SSysLayout* GetSysLayout(int type_dev)
{
    // Function-local statics are built once, on the first call, and C++ makes that first
    // initialisation thread-safe. The layouts point at them, so the pointers returned stay valid
    // for the life of the program.
    static const std::vector<SSysField> system05 = Join({kSystem05Fields});
    static const std::vector<SSysField> system0432 = Join({kSystem0432Common, kHeatOffAt92});
    static const std::vector<SSysField> system0532 = Join({kSystem0432Common, kHeatOffAt92, kSystem0532Additions});
    static const std::vector<SSysField> system1732 =
        Join({kSystem0432Common, kHeatOffAt88, kSystem0532Additions, kSystem1732Additions});
    // The 140-byte block keeps its weekly pairs at 72..127. The 188-byte blocks keep them at
    // 132..187, which ends exactly at the block size (132 + 2 × 28 = 188).
    static const SSysLayout layouts[] = {
        {DEV_RZK05M_03, 140, 72, false, &system05},
        {DEV_RZK04M_32, 188, 132, true, &system0432},
        {DEV_RZK04M_36, 188, 132, true, &system0432},
        {DEV_RZK05M_32, 188, 132, false, &system0532},
        {DEV_RZK17M_32, 188, 132, false, &system1732},
    };
    // A linear search; any model not in the list gets nullptr, and every caller then treats it as
    // having no system blocks.
    for (const SSysLayout& layout : layouts) {
        if (layout.type_dev == type_dev)
            return &layout;
    }
    return nullptr;
}
