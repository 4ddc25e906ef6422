/*
 * Turns a raw current-values record into labelled texts and lists of active flags. Row tables give
 * each value's byte offset and conversion: a fixed table for single-loop models, and one built per
 * model code for two-system models. Flag tables give the caption of each shown bit of a byte.
 * DescribeCurVal picks the tables by model, converts each value whose bytes lie inside the record,
 * and gathers the captions of set bits. Consecutive flag groups with the same title merge into one
 * heading, and records of any other model give an empty view.
 */
#include "curvalprint.h"

#include "device/clockdeviationtext.h"
#include "device/modeltable.h"
#include "device/valuetext.h"
#include "device/valuetextwords.h"
#include "device/wireconv.h"

#include <cstdlib>

namespace {

// How the bytes at a row's offset are read: a signed 16-bit temperature, 16-bit pressure, voltage
// or state word, 32-bit hours, a system kind from a whole byte or one nibble, a signed output
// position, or a one-byte source code.
enum EConv
{
    C_TEMP,
    C_PRESSURE,
    C_VOLTAGE,
    C_HOURS32,
    C_STATE,
    C_KIND_HI,
    C_KIND_LO,
    C_KIND_BYTE,
    C_AO_POS,
    C_TNV_SOURCE,
};

// One labelled value: caption, byte offset in the record and conversion.
struct SValueRow
{
    const char* label;
    int offset;
    EConv conv;
};

// One byte of bit flags: heading, byte offset and the caption of each shown bit; bits not listed
// are never reported.
struct SFlagGroup
{
    const char* title;
    int offset;
    std::vector<std::pair<int, const char*>> bits;
};

// The single-loop rows never change, so the table is built once.
const std::vector<SValueRow>& SingleLoopRows()
{
    static const std::vector<SValueRow> rows = {
        {"Система A", 0, C_KIND_BYTE},
        {"Состояние системы A", 10, C_STATE},
        {"Задающая температура, T0", 22, C_TEMP},
        {"Управляющая температура, T1", 24, C_TEMP},
        {"Температура наружного воздуха, T2", 26, C_TEMP},
        {"Контрольная температура, T3", 28, C_TEMP},
        {"Аварийная температура, T4", 30, C_TEMP},
        {"Напряжение батареи", 18, C_VOLTAGE},
    };
    return rows;
}

const std::vector<SFlagGroup>& SingleLoopFlags()
{
    // Titles carry surrounding spaces; DescribeCurVal trims them before use.
    static const std::vector<SFlagGroup> groups = {
        {" Отказы ", 12, {{0, "ТЕРМ отказ нужного термодатчика"}, {1, "АВАР режим аварийного поддержания температуры"},
                          {2, "СУХХ сухой ход по насосам"}, {3, "СТОП останов насоса"}}},
        {" События ", 13, {{0, "СБРС перезагрузка"}, {1, "КОРЧ коррекция времени"}, {2, "КНПК нажатие кнопки"},
                           {3, "НИЖЕ понижение"}, {4, "ГВЫК режим выключения ГВС"},
                           {5, "ОГРТ режим ограничения при поддержании температуры"}, {6, "РЗРВ автоматический ввод резерва"}}},
        {" Ошибки ", 14, {{0, "ОТКЗ отказ критическая неисправность"}, {1, "ОШБП ошибка памяти"}, {2, "ЧАСЫ ошибка часов"},
                          {3, "ДАТЧ отказ нужного термодатчика"}, {4, "АВАР режим аварии"}, {5, "СУХХ сухой ход по насосам"},
                          {6, "СТОП останов резервного насоса"}, {7, "АРХВ ошибка архива"}}},
        {" Неисправности ", 15, {{0, "НПИТ низкое питание"}, {1, "ВХОД неисправность входов"}, {2, "НОМР ошибка блока идентификации"},
                                 {3, "НСВЗ ошибка блока связи"}, {4, "НКНТ ошибка блока настроек контура"},
                                 {5, "ННАС ошибка блока настроек насоса"}, {6, "ННЕД ошибка блока настроек недельной программы"},
                                 {7, "НДАТ ошибка блока настроек датчиков"}}},
    };
    return groups;
}

// Built anew on each call, since rows are added or dropped by model code.
std::vector<SValueRow> TwoSystemRows(int type)
{
    // Both system kinds share byte 0: system A in the high nibble, system B in the low.
    std::vector<SValueRow> rows = {
        {"Система A", 0, C_KIND_HI},
        {"Система B", 0, C_KIND_LO},
        {"Состояние системы A", 10, C_STATE},
        {"Состояние системы B", 12, C_STATE},
    };
    // Model code 7 gets no temperature rows.
    if (type != 7) {
        const std::vector<SValueRow> temps = {
            {"Задающая температура, TA", 20, C_TEMP},          {"Задающая температура, TB", 22, C_TEMP},
            {"Управляющая температура, T1", 24, C_TEMP},       {"Температура наружного воздуха, T2", 26, C_TEMP},
            {"Контрольная температура, T3", 28, C_TEMP},       {"Температура обратки, T4", 30, C_TEMP},
            {"Управляющая температура, T5", 32, C_TEMP},       {"Температура обратки, T6", 34, C_TEMP},
        };
        rows.insert(rows.end(), temps.begin(), temps.end());
    }
    // Only codes 2, 4 and 5 add the two pressure rows.
    if (type == 2 || type == 4 || type == 5) {
        rows.push_back({"Давление, P1", 44, C_PRESSURE});
        rows.push_back({"Давление, P2", 46, C_PRESSURE});
    }
    rows.push_back({"Температура кристалла", 16, C_TEMP});
    rows.push_back({"Напряжение батареи", 18, C_VOLTAGE});
    rows.push_back({"Наработка насоса, Н1", 48, C_HOURS32});
    rows.push_back({"Наработка насоса, Н2", 52, C_HOURS32});
    // Code 3 shows two pump hour counters, every other code four.
    if (type != 3) {
        rows.push_back({"Наработка насоса, Н3", 56, C_HOURS32});
        rows.push_back({"Наработка насоса, Н4", 60, C_HOURS32});
    }
    // Only code 5 adds the analog output positions and the outside-temperature rows.
    if (type == 5) {
        rows.push_back({"Положение аналогового выхода A", 72, C_AO_POS});
        rows.push_back({"Положение аналогового выхода B", 74, C_AO_POS});
        rows.push_back({"Значение Тнв, для расчета", 36, C_TEMP});
        rows.push_back({"Источник получения значения Тнв", 39, C_TNV_SOURCE});
    }
    return rows;
}

const std::vector<SFlagGroup>& TwoSystemFlags()
{
    // The first two groups share one title, so DescribeCurVal shows their captions under one
    // heading. Bit 2 of byte 14 has no caption and is never shown.
    static const std::vector<SFlagGroup> groups = {
        {"Аварии и аппаратные неисправности", 14,
         {{0, "НПИТ – низкое питание"}, {1, "ОАЦП – отказ платы сопряжения"}, {3, "СВЯЗ – отказ блока настроек связи"},
          {4, "ДАТЧ – отказ блока настроек датчиков"}, {5, "ПАРА – отказ блока данных настроек"},
          {6, "ПАРВ – отказ блока данных настроек"}}},
        {"Аварии и аппаратные неисправности", 15,
         {{0, "КОНА – авария в контуре"}, {1, "НАСА – авария насосов"}, {2, "КОНВ – авария в контуре"},
          {3, "НАСВ – авария насосов"}}},
        {"Дискретные входы", 40,
         {{0, "Сигнал дискретного входа, D1"}, {1, "Сигнал дискретного входа, D2"}, {2, "Сигнал дискретного входа, D3"},
          {3, "Сигнал дискретного входа, D4"}, {4, "Сигнал дискретного входа, D5"}, {5, "Сигнал дискретного входа, D6"}}},
        {"Рабочие флаги", 8,
         {{0, "СБРС – перезагрузка"}, {1, "ВРЕМ – коррекция времени"}, {2, "КНПК – сработала кнопка"},
          {3, "ЧАСЫ – неисправность часов"}, {4, "НАСТ – неисправность настроек конфигурации"},
          {5, "ОАЦП – неисправность платы сопряжения"}, {6, "НПИТ – низкое питание"}, {7, "АРХВ – ошибка архива"}}},
    };
    return groups;
}

// Reads at row.offset without bounds checks; DescribeCurVal converts a row only when its bytes
// fit.
QString ConvertValue(int type, const uint8_t* rec, const SValueRow& row)
{
    const uint8_t* p = rec + row.offset;
    switch (row.conv) {
    case C_TEMP:
        // Temperatures are signed, so raw 0xFFFF is -1, not 65535.
        return FormatTemperature(static_cast<int16_t>(HostU16(p)), true);
    case C_PRESSURE:
        return FormatPressure(HostU16(p));
    case C_VOLTAGE:
        return FormatValue(VK_VOLTAGE, RawToValue(VK_VOLTAGE, HostU16(p)), true);
    case C_HOURS32:
        // The 32-bit hours are cast to signed before RawToValue.
        return FormatValue(VK_HOURS, RawToValue(VK_HOURS, static_cast<int32_t>(HostU32(p))), true);
    case C_STATE:
        return FormatStateWord(GetStateVocabulary(type), HostU16(p));
    case C_KIND_HI:
        // E.g. byte 0x21 gives kind 2 for system A, and with C_KIND_LO kind 1 for system B.
        return GetSystemKindName(p[0] >> 4);
    case C_KIND_LO:
        return GetSystemKindName(p[0] & 0x0F);
    case C_KIND_BYTE:
        return GetSystemKindName(p[0]);
    case C_AO_POS: {
        const auto v = static_cast<int16_t>(HostU16(p));
        // A negative raw position shows as отключен, e.g. 0xFFFF is -1; zero and up go through
        // VK_PERCENT_TENTHS.
        return v < 0 ? QStringLiteral("отключен") : FormatValue(VK_PERCENT_TENTHS, RawToValue(VK_PERCENT_TENTHS, v), true);
    }
    case C_TNV_SOURCE:
        switch (p[0]) {
        case 1:
            return QStringLiteral("внешний");
        case 2:
            return QStringLiteral("RZK");
        case 3:
            return QStringLiteral("сглаживание T2");
        case 4:
            return QStringLiteral("значение по ошибке");
        default:
            // Codes other than 1 to 4, including 0, show an empty text.
            return {};
        }
    }
    return {};
}

}  // namespace

SCurValView DescribeCurVal(int type_dev, const QByteArray& record)
{
    SCurValView view;
    const bool single = IsSingleLoopModel(type_dev);
    // A model of neither kind gets an empty view, not an error.
    if (!single && !IsTwoSystemModel(type_dev))
        return view;
    const auto* rec = ByteData(record);
    // The rows are copied into a local either way, since TwoSystemRows returns a new vector.
    const std::vector<SValueRow> rows = single ? SingleLoopRows() : TwoSystemRows(type_dev);
    // A row is shown when its bytes fit: 4 bytes for any row, 2 for rows other than 32-bit hours,
    // with one-byte rows also held to 2. E.g. in a 50-byte record the hours row at 48 needs 52 and
    // is dropped, while a 2-byte row at 48 would fit.
    for (const SValueRow& row : rows)
        if (row.offset + 4 <= record.size() || (row.offset + 2 <= record.size() && row.conv != C_HOURS32))
            view.values.push_back({QString::fromUtf8(row.label), ConvertValue(type_dev, rec, row)});
    for (const SFlagGroup& g : single ? SingleLoopFlags() : TwoSystemFlags()) {
        // Flag bytes past the end are skipped, so a short record simply shows fewer groups.
        if (g.offset >= record.size())
            continue;
        QStringList on;
        for (const auto& [bit, caption] : g.bits)
            if (rec[g.offset] & (1u << bit))
                on << QString::fromUtf8(caption);
        // A group with no set bit is left out entirely.
        if (on.isEmpty())
            continue;
        const QString title = QString::fromUtf8(g.title).trimmed();
        // Only adjacent groups merge. The two same-titled groups of TwoSystemFlags become one
        // entry when both have bits set, and stay single when only one does.
        if (!view.flags.empty() && view.flags.back().first == title)
            view.flags.back().second << on;
        else
            view.flags.emplace_back(title, on);
    }
    return view;
}

QString FormatClockDeviation(int64_t deviceTime, int64_t readTime)
{
    // Positive when the device clock runs ahead of the read time; e.g. a device 65 s ahead passes
    // 65.
    return ClockDeviationText(deviceTime - readTime);
}
