#include "device/modeltable.h"

#include "link/operationcontext.h"

#include <array>

namespace {

struct SModel
{
    const char* name;
    const char* idPrefix;
};

constexpr std::array<SModel, DEV_TYPE_COUNT + 1> kModels{{
    {"???-???-??", "???-???-??? ??"},
    {"RZK-04M-03", "RZK-04M-230 03"},
    {"RZK-05M-03", "RZK-05M-230 03"},
    {"RZK-04M-32", "RZK-04M-230 32"},
    {"RZK-05M-32", "RZK-05M-230 32"},
    {"RZK-17M-32", "RZK-17M-230 32"},
    {"RZK-04P-03", "RZK-04P-230 03"},
    {"RZK-04M-36", "RZK-04M-230 36"},
}};

using Row = std::array<SRegArea, REG_AREA_COUNT>;

// Rows per type_dev; row 0 (no model) is all zero.
constexpr std::array<Row, DEV_TYPE_COUNT + 1> kRegMap{{
    Row{},
    // 1: RZK-04M-03
    Row{{{0, 16}, {301, 3}, {3100, 16}, {2101, 1}, {3101, 3}, {1, 896}, {1, 16}, {1100, 36}, {1300, 16},
         {1600, 32}, {3107, 1}, {3108, 1}, {3108, 1}, {1105, 1}, {1105, 1}, {808, 8}, {0, 0}, {0, 0}, {0, 0}}},
    // 2: RZK-05M-03
    Row{{{0, 16}, {305, 3}, {3100, 32}, {2103, 1}, {3101, 3}, {1, 896}, {1, 16}, {1100, 70}, {1164, 6},
         {1136, 28}, {3107, 1}, {1600, 1}, {1601, 1}, {1107, 1}, {1307, 1}, {800, 14}, {1300, 70}, {0, 0}, {0, 0}}},
    // 3: RZK-04M-32
    Row{{{0, 16}, {305, 3}, {3100, 32}, {2103, 1}, {3101, 3}, {1, 1920}, {1, 16}, {1100, 94}, {1150, 6},
         {1166, 28}, {3107, 1}, {1600, 1}, {1601, 1}, {1107, 1}, {1307, 1}, {800, 14}, {1300, 94}, {0, 0}, {0, 0}}},
    // 4: RZK-05M-32
    Row{{{0, 16}, {305, 3}, {3100, 32}, {2103, 1}, {3101, 3}, {1, 1920}, {1, 16}, {1100, 94}, {1150, 6},
         {1166, 28}, {3107, 1}, {1600, 1}, {1601, 1}, {1107, 1}, {1307, 1}, {800, 14}, {1300, 94}, {0, 0}, {0, 0}}},
    // 5: RZK-17M-32
    Row{{{0, 16}, {305, 3}, {3100, 38}, {2103, 1}, {3101, 3}, {1, 1920}, {1, 16}, {1100, 94}, {1150, 6},
         {1166, 28}, {3107, 1}, {1600, 1}, {1601, 1}, {1107, 1}, {1307, 1}, {800, 15}, {1300, 94}, {1146, 1},
         {1346, 1}}},
    // 6: RZK-04P-03
    Row{{{0, 16}, {301, 3}, {3100, 16}, {2101, 1}, {3101, 3}, {1, 896}, {1, 16}, {1100, 36}, {1300, 16},
         {1600, 32}, {3107, 1}, {3108, 1}, {3108, 1}, {1105, 1}, {1105, 1}, {800, 20}, {0, 0}, {0, 0}, {0, 0}}},
    // 7: RZK-04M-36
    Row{{{0, 16}, {305, 3}, {3100, 32}, {2103, 1}, {3101, 3}, {1, 1920}, {1, 16}, {1100, 94}, {1150, 6},
         {1166, 28}, {3107, 1}, {1600, 1}, {1601, 1}, {1107, 1}, {1307, 1}, {800, 14}, {1300, 94}, {0, 0}, {0, 0}}},
}};

const SModel& Model(int type_dev)
{
    return kModels[IsValidDevType(type_dev) ? type_dev : 0];
}

}  // namespace

bool IsValidDevType(int type_dev)
{
    return type_dev >= 1 && type_dev <= DEV_TYPE_COUNT;
}

bool IsSingleLoopModel(int type_dev)
{
    return type_dev == DEV_RZK04M_03 || type_dev == DEV_RZK04P_03;
}

bool IsTwoSystemModel(int type_dev)
{
    return IsValidDevType(type_dev) && !IsSingleLoopModel(type_dev);
}

QString GetDevTypeName(int type_dev)
{
    return QString::fromLatin1(Model(type_dev).name);
}

QString GetDevTypeIdStr(int type_dev)
{
    return QString::fromLatin1(Model(type_dev).idPrefix);
}

SRegArea GetRegArea(int type_dev, int area)
{
    if (!IsValidDevType(type_dev) || area < 0 || area >= REG_AREA_COUNT)
        return {};
    return kRegMap[type_dev][area];
}

unsigned GetArchCapacity(int type_dev)
{
    return GetRegArea(type_dev, AREA_ARCH_FILE).count;
}

QString IdStrToDevTypeName(const QString& idStr)
{
    if (idStr.size() != 32 || idStr[3] != u'-' || idStr[7] != u'-' || idStr[11] != u' ' || idStr[12] != u' ')
        return GetDevTypeName(DEV_NONE);
    return idStr.left(8) + idStr.mid(13, 2);
}

bool CheckIdStr(COperationContext* ctx, int type_dev, const QString& idStr)
{
    if (IdStrToDevTypeName(idStr) == GetDevTypeName(type_dev))
        return true;
    if (ctx)
        ctx->SetLastErrorText(
            QStringLiteral("Считанный идентификатор \"%1\" не соответствует типу прибора \"%2\".")
                .arg(idStr, GetDevTypeIdStr(type_dev)));
    return false;
}

bool CheckSerNum(COperationContext* ctx, const QString& expected, const QString& read)
{
    if (QString::compare(expected, read, Qt::CaseInsensitive) == 0)
        return true;
    if (ctx)
        ctx->SetLastErrorText(
            QStringLiteral("Считанный серийный номер \"%1\" не соответствует заданному \"%2\".").arg(read, expected));
    return false;
}

QString GetSystemKindName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("Выключен");
    case 1: return QStringLiteral("Система отопления (СО)");
    case 2: return QStringLiteral("Система ГВС (ГВ)");
    case 3: return QStringLiteral("Поддержка температуры в помещении (ТП)");
    case 4: return QStringLiteral("Система подпитки (ПП)");
    case 5: return QStringLiteral("Управление насосами (НН)");
    default: return QStringLiteral("Неизвестный контур");
    }
}
