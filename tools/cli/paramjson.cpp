#include "paramjson.h"

#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/sensorgroupfields.h"
#include "device/systemblock.h"
#include "device/wireconv.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const SWireLayout* GroupLayout(int type_dev, EParamGroup group)
{
    switch (group) {
    case PARAM_GROUP_SENS:
        return GetSensLayout(type_dev);
    case PARAM_GROUP_CONT:
        return &_CONT_RZK04::Layout();
    case PARAM_GROUP_PUMP:
        return &_PUMP_RZK04::Layout();
    case PARAM_GROUP_WEEK:
        return &_WEEK_RZK04::Layout();
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return GetSystemLayout(type_dev);
    default:
        return nullptr;
    }
}

struct SField
{
    int offset;
    int size;
};

// Every field of a group in offset order: the layout's 16- and 32-bit runs, single bytes
// in between.
std::vector<SField> GroupFields(const SWireLayout& layout)
{
    std::vector<int> width(layout.size, 1);
    std::vector<bool> covered(layout.size, false);
    for (const SWireRun& run : layout.runs)
        for (int i = 0; i < run.count; ++i) {
            const int off = run.offset + i * run.width;
            if (off + run.width > layout.size)
                continue;
            width[off] = run.width;
            for (int k = 1; k < run.width; ++k)
                covered[off + k] = true;
        }
    std::vector<SField> fields;
    for (int off = 0; off < layout.size; ++off)
        if (!covered[off])
            fields.push_back({off, width[off]});
    return fields;
}

uint32_t ReadField(const QByteArray& block, const SField& f)
{
    const uint8_t* p = ByteData(block) + f.offset;
    return f.size == 4 ? HostU32(p) : f.size == 2 ? HostU16(p) : p[0];
}

void WriteField(QByteArray& block, const SField& f, uint32_t v)
{
    auto* p = reinterpret_cast<uint8_t*>(block.data()) + f.offset;
    if (f.size == 4)
        PutHostU32(p, v);
    else if (f.size == 2)
        PutHostU16(p, static_cast<uint16_t>(v));
    else
        p[0] = static_cast<uint8_t>(v);
}

// The page fields at an offset of a group (several where each holds one bit of a byte); empty
// where no page shows the bytes.
std::vector<const SSysField*> PageFieldsAt(int type_dev, EParamGroup group, int offset)
{
    std::span<const SSysField> fields;
    switch (group) {
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        fields = GetSysFields(type_dev);
        break;
    case PARAM_GROUP_SENS:
        if (const SSensGroupLayout* layout = GetSensGroupLayout(type_dev)) {
            fields = layout->fields;
            break;
        }
        [[fallthrough]];
    case PARAM_GROUP_CONT:
    case PARAM_GROUP_PUMP: {
        const auto loopGroup = group == PARAM_GROUP_SENS   ? LOOP_GROUP_SENS
                               : group == PARAM_GROUP_CONT ? LOOP_GROUP_CONT
                                                           : LOOP_GROUP_PUMP;
        if (const SLoopGroupLayout* layout = GetLoopGroupLayout(type_dev, loopGroup))
            fields = layout->fields;
        break;
    }
    default:
        break;
    }
    std::vector<const SSysField*> at;
    for (const SSysField& field : fields)
        if (field.offset == offset)
            at.push_back(&field);
    return at;
}

}  // namespace

QJsonObject ParamSetToJson(int idDev, const SParamGroupSet& set, int64_t readTime)
{
    QJsonObject groups;
    for (EParamGroup g : GetParamGroupsOfModel(set.type_dev)) {
        const QByteArray& block = set.groups[g];
        const SWireLayout* layout = GroupLayout(set.type_dev, g);
        if (!layout || block.size() != layout->size)
            continue;
        QJsonArray fields;
        for (const SField& f : GroupFields(*layout)) {
            QJsonObject field{{QStringLiteral("offset"), f.offset},
                              {QStringLiteral("size"), f.size},
                              {QStringLiteral("value"), static_cast<qint64>(ReadField(block, f))}};
            const std::vector<const SSysField*> pageFields = PageFieldsAt(set.type_dev, g, f.offset);
            if (!pageFields.empty()) {
                const bool system = g == PARAM_GROUP_SYS_A || g == PARAM_GROUP_SYS_B;
                const int kind = system ? static_cast<uint8_t>(block[5]) : 0;
                const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
                QJsonArray parts;
                for (const SSysField* page : pageFields)
                    parts.append(QJsonObject{
                        {QStringLiteral("label"), GetSysFieldLabel(*page, kind)},
                        {QStringLiteral("text"),
                         FormatPageFieldCode(set.type_dev, *page, ReadFieldCode(*page, bytes), kind)}});
                field.insert(QStringLiteral("page"), GetPageTitle(pageFields.front()->page));
                // A byte of several one-bit fields lists them; any other field is one label and text.
                if (parts.size() == 1) {
                    field.insert(QStringLiteral("label"), parts[0].toObject().value(QStringLiteral("label")));
                    field.insert(QStringLiteral("text"), parts[0].toObject().value(QStringLiteral("text")));
                } else {
                    field.insert(QStringLiteral("parts"), parts);
                }
            }
            fields.append(field);
        }
        groups.insert(GetParamGroupKey(g), QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(block.toHex())},
                                                      {QStringLiteral("fields"), fields}});
    }
    return {{QStringLiteral("device"), idDev},
            {QStringLiteral("type_dev"), set.type_dev},
            {QStringLiteral("model"), GetDevTypeName(set.type_dev)},
            {QStringLiteral("read_time"),
             QDateTime::fromSecsSinceEpoch(readTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("groups"), groups}};
}

namespace {

bool ApplyFields(const QJsonArray& fields, const SWireLayout& layout, QByteArray& block, const QString& key,
                 QString& error)
{
    const std::vector<SField> known = GroupFields(layout);
    for (const auto& v : fields) {
        const QJsonObject o = v.toObject();
        const int offset = o.value(QStringLiteral("offset")).toInt(-1);
        const auto it = std::find_if(known.begin(), known.end(), [offset](const SField& f) { return f.offset == offset; });
        if (it == known.end()) {
            error = QStringLiteral("group %1: no field at offset %2").arg(key).arg(offset);
            return false;
        }
        const QJsonValue value = o.value(QStringLiteral("value"));
        const double d = value.toDouble(-1e300);
        const double low = it->size == 4 ? -2147483648.0 : it->size == 2 ? -32768.0 : -128.0;
        const double high = it->size == 4 ? 4294967295.0 : it->size == 2 ? 65535.0 : 255.0;
        if (!value.isDouble() || d != static_cast<double>(static_cast<long long>(d)) || d < low || d > high) {
            error = QStringLiteral("group %1: the value at offset %2 is not a whole number that fits %3 byte(s)")
                        .arg(key)
                        .arg(offset)
                        .arg(it->size);
            return false;
        }
        WriteField(block, *it, static_cast<uint32_t>(static_cast<long long>(d)));
    }
    return true;
}

}  // namespace

bool ParamSetFromJson(const QJsonObject& doc, int& idDev, SParamGroupSet& read, SParamGroupSet& edited,
                      QString& error)
{
    idDev = doc.value(QStringLiteral("device")).toInt(0);
    const int type = doc.value(QStringLiteral("type_dev")).toInt(0);
    if (GetParamGroupsOfModel(type).empty()) {
        error = QStringLiteral("\"type_dev\" is missing or not a model code 1..7");
        return false;
    }
    read = SParamGroupSet();
    read.type_dev = type;
    edited = read;
    const QJsonObject groups = doc.value(QStringLiteral("groups")).toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const EParamGroup g = ParamGroupFromKey(it.key());
        const SWireLayout* layout = GroupLayout(type, g);
        if (g == PARAM_GROUP_COUNT || GetParamGroupSize(type, g) == 0 || !layout) {
            error = QStringLiteral("group \"%1\" does not belong to %2").arg(it.key(), GetDevTypeName(type));
            return false;
        }
        const QJsonObject group = it.value().toObject();
        const QByteArray hex = group.value(QStringLiteral("hex")).toString().toLatin1();
        const QByteArray block = QByteArray::fromHex(hex);
        if (block.size() != layout->size || block.toHex() != hex.toLower()) {
            error = QStringLiteral("group %1: \"hex\" must hold %2 bytes").arg(it.key()).arg(layout->size);
            return false;
        }
        QByteArray changed = block;
        if (!ApplyFields(group.value(QStringLiteral("fields")).toArray(), *layout, changed, it.key(), error))
            return false;
        read.groups[g] = block;
        edited.groups[g] = changed;
    }
    return true;
}
