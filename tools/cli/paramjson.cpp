/*
 * Converts a device's parameter groups to and from the JSON settings document. ParamSetToJson
 * writes each group's raw block as hex, plus a field list split from the group's wire layout, with
 * page labels and texts where a page shows a field. ParamSetFromJson reads such a document back:
 * it checks the header keys and takes each group's hex as the read block. It applies the field
 * values to a copy as the edited block and refuses changes to bytes that no write takes. It also
 * requires every group of the model. The hex is thus the state before editing and the fields the
 * state after it.
 */
#include "paramjson.h"

#include "device/modeltable.h"
#include "device/paramranges.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"
#include "device/wireconv.h"
#include "operations/paramgroupfields.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Sensor and system layouts depend on the model, and both system groups share one layout; other
// groups give null, which callers treat as no such group.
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

// A field's start and width in bytes, from the layout's runs or 1 for a lone byte.
struct SField
{
    int offset;
    int size;
};

// Every field of a group in offset order: the layout's 16- and 32-bit runs, single bytes
// in between.
std::vector<SField> GroupFields(const SWireLayout& layout)
{
    // Every byte starts as a one-byte field; each run widens its element starts and marks their
    // other bytes covered. E.g. a run at offset 4, width 2, count 3 makes 2-byte fields at 4, 6
    // and 8 and covers 5, 7 and 9.
    std::vector<int> width(layout.size, 1);
    std::vector<bool> covered(layout.size, false);
    for (const SWireRun& run : layout.runs)
        for (int i = 0; i < run.count; ++i) {
            const int off = run.offset + i * run.width;
            // Elements reaching past the block end are dropped, leaving those bytes as single-byte
            // fields.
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
    // Any width other than 4 or 2 reads a single byte.
    return f.size == 4 ? HostU32(p) : f.size == 2 ? HostU16(p) : p[0];
}

void WriteField(QByteArray& block, const SField& f, uint32_t v)
{
    // Values wider than the field are cut to its width.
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
    std::vector<const SSysField*> at;
    for (const SSysField& field : GetGroupPageFields(type_dev, group))
        if (field.offset == offset)
            at.push_back(&field);
    return at;
}

}  // namespace

QJsonObject ParamSetToJson(int idDev, const QString& serNum, const SParamGroupSet& set, int64_t readTime)
{
    QJsonObject groups;
    for (EParamGroup g : GetParamGroupsOfModel(set.type_dev)) {
        const QByteArray& block = set.groups[g];
        const SWireLayout* layout = GroupLayout(set.type_dev, g);
        // A group without a layout, or with a block of another size, is left out. ParamSetFromJson
        // then refuses the file for that missing group.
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
                // System groups pass byte 5 of the block as the kind that labels and texts depend
                // on; other groups pass 0.
                const int kind = system ? static_cast<uint8_t>(block[5]) : 0;
                const std::span<const uint8_t> bytes(ByteData(block), static_cast<size_t>(block.size()));
                QJsonArray parts;
                for (const SSysField* page : pageFields)
                    parts.append(QJsonObject{
                        {QStringLiteral("label"), GetSysFieldLabel(*page, kind)},
                        {QStringLiteral("text"),
                         FormatPageFieldCode(set.type_dev, *page, ReadFieldCode(*page, bytes), kind)}});
                // The page title comes from the first page field at this offset.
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
        // toHex writes lower-case digits; the reader accepts either case.
        groups.insert(GetParamGroupKey(g), QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(block.toHex())},
                                                      {QStringLiteral("fields"), fields}});
    }
    // read_time is written in local time to the second, in the same format ParamSetFromJson
    // parses.
    return {{QStringLiteral("device"), idDev},
            {QStringLiteral("ser_num"), serNum},
            {QStringLiteral("type_dev"), set.type_dev},
            {QStringLiteral("model"), GetDevTypeName(set.type_dev)},
            {QStringLiteral("read_time"),
             QDateTime::fromSecsSinceEpoch(readTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("groups"), groups}};
}

namespace {

// A whole number that a JSON value holds, when it holds one.
std::optional<qint64> WholeNumber(const QJsonValue& v)
{
    // Only JSON numbers qualify; a string holding digits is refused.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // ±9e15 keeps within a double's exact whole range and a qint64. A fraction fails the round
    // trip, e.g. 3.5 casts to 3 and 3 differs from 3.5.
    if (d < -9.0e15 || d > 9.0e15 || d != static_cast<double>(static_cast<qint64>(d)))
        return std::nullopt;
    return static_cast<qint64>(d);
}

// Applies the "fields" of a group onto its block. The place of a fault goes into `error`.
bool ApplyFields(const QJsonValue& fieldsValue, const SWireLayout& layout, QByteArray& block, const QString& place,
                 QString& error)
{
    if (!fieldsValue.isArray()) {
        error = QStringLiteral("%1.fields: %2").arg(place, fieldsValue.isUndefined() ? QStringLiteral("missing")
                                                                                       : QStringLiteral("must be an array of fields"));
        return false;
    }
    const QJsonArray fields = fieldsValue.toArray();
    // An offset must be a field start as GroupFields splits the layout; a byte inside a wide field
    // is refused.
    const std::vector<SField> known = GroupFields(layout);
    // Maps each offset to the index where it was first given, for the duplicate message.
    std::map<int, qsizetype> given;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString at = QStringLiteral("%1.fields[%2]").arg(place).arg(i);
        if (!fields[i].isObject()) {
            error = at + QStringLiteral(": must be an object with \"offset\" and \"value\"");
            return false;
        }
        const QJsonObject o = fields[i].toObject();
        const auto offset = WholeNumber(o.value(QStringLiteral("offset")));
        // A missing or non-whole offset leaves offset empty and so matches no field.
        const auto it = std::find_if(known.begin(), known.end(),
                                     [&offset](const SField& f) { return offset && f.offset == *offset; });
        if (it == known.end()) {
            error = at + QStringLiteral(".offset: no field of the group starts there");
            return false;
        }
        if (const auto [prev, inserted] = given.emplace(it->offset, i); !inserted) {
            error = at + QStringLiteral(": offset %1 was given already in fields[%2]").arg(it->offset).arg(prev->second);
            return false;
        }
        const auto value = WholeNumber(o.value(QStringLiteral("value")));
        // Signed and unsigned ranges are both accepted, e.g. a 2-byte field takes -32768 to 65535,
        // and -1 is stored as FF FF.
        const qint64 low = it->size == 4 ? -2147483648LL : it->size == 2 ? -32768 : -128;
        const qint64 high = it->size == 4 ? 4294967295LL : it->size == 2 ? 65535 : 255;
        if (!value || *value < low || *value > high) {
            error = at + QStringLiteral(".value: not a whole number that fits %1 byte(s)").arg(it->size);
            return false;
        }
        // Fields not listed keep the bytes taken from hex.
        WriteField(block, *it, static_cast<uint32_t>(*value));
    }
    return true;
}

// Refuses a changed value whose bytes a write never takes from the fields.
bool CheckOnlySettingsChanged(int type_dev, EParamGroup group, const SWireLayout& layout, const QByteArray& read,
                              const QByteArray& edited, const QString& place, QString& error)
{
    // One flag per byte of the group, marking the bytes a write takes from the fields.
    const std::vector<bool> setting = GetGroupSettingBytes(type_dev, group);
    for (const SField& f : GroupFields(layout)) {
        // Unchanged fields pass whatever their bytes are.
        if (ReadField(read, f) == ReadField(edited, f))
            continue;
        bool any = false;
        // A field counts as a setting when any of its bytes is one, so a wide field with one
        // setting byte may change as a whole.
        for (int i = 0; i < f.size; ++i)
            any = any || setting[static_cast<size_t>(f.offset + i)];
        if (!any) {
            error = QStringLiteral("%1: the value at offset %2 is no setting; a write makes it 0 or keeps the "
                                   "device's own, so it cannot be changed")
                        .arg(place)
                        .arg(f.offset);
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParamSetFromJson(const QJsonObject& doc, SParamFile& file, QString& error)
{
    // The file is reset first, so on failure it holds only what was parsed before the fault.
    file = SParamFile();
    const QJsonValue device = doc.value(QStringLiteral("device"));
    // device is optional; when present it must be a whole number from 1 to the largest 32-bit
    // signed int.
    if (!device.isUndefined()) {
        const auto id = WholeNumber(device);
        if (!id || *id < 1 || *id > 0x7fffffff) {
            error = QStringLiteral("device: must be a device id");
            return false;
        }
        file.device = static_cast<int>(*id);
    }
    const QJsonValue serNum = doc.value(QStringLiteral("ser_num"));
    if (!serNum.isUndefined() && !serNum.isString()) {
        error = QStringLiteral("ser_num: must be a text");
        return false;
    }
    // A missing ser_num gives an empty text, which IsFileOfDevice does not compare.
    file.serNum = serNum.toString();
    // The time of the read is only a mark for the settings history; a file without it is taken.
    const QDateTime readAt = QDateTime::fromString(doc.value(QStringLiteral("read_time")).toString(),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A missing or malformed read_time gives 0.
    file.readTime = readAt.isValid() ? readAt.toSecsSinceEpoch() : 0;
    const auto type = WholeNumber(doc.value(QStringLiteral("type_dev")));
    // A model code counts as known when GetParamGroupsOfModel lists groups for it.
    if (!type || GetParamGroupsOfModel(static_cast<int>(*type)).empty()) {
        error = QStringLiteral("type_dev: missing or not a model code 1..7");
        return false;
    }
    const int model = static_cast<int>(*type);
    file.read.type_dev = model;
    file.edited.type_dev = model;
    const QJsonValue groupsValue = doc.value(QStringLiteral("groups"));
    if (!groupsValue.isObject()) {
        error = QStringLiteral("groups: %1").arg(groupsValue.isUndefined()
                                                     ? QStringLiteral("missing")
                                                     : QStringLiteral("must be an object of groups by name"));
        return false;
    }
    const QJsonObject groups = groupsValue.toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QString place = QStringLiteral("groups.") + it.key();
        const EParamGroup g = ParamGroupFromKey(it.key());
        const SWireLayout* layout = GroupLayout(model, g);
        // The key must name a group this model has, with a non-zero size and a layout.
        if (g == PARAM_GROUP_COUNT || GetParamGroupSize(model, g) == 0 || !layout) {
            error = QStringLiteral("%1: no group of %2").arg(place, GetDevTypeName(model));
            return false;
        }
        if (!it.value().isObject()) {
            error = place + QStringLiteral(": must be an object with \"hex\" and \"fields\"");
            return false;
        }
        const QJsonObject group = it.value().toObject();
        const QByteArray hex = group.value(QStringLiteral("hex")).toString().toLatin1();
        const QByteArray block = QByteArray::fromHex(hex);
        // Decoding and re-encoding must give back the same text, so stray characters or an odd
        // digit count fail while upper-case digits pass.
        if (!group.value(QStringLiteral("hex")).isString() || block.size() != layout->size
            || block.toHex() != hex.toLower()) {
            error = QStringLiteral("%1.hex: must hold the %2 bytes of the group in hex").arg(place).arg(layout->size);
            return false;
        }
        // The fields apply to a copy, so the hex stays the read block and the two can be compared.
        QByteArray changed = block;
        if (!ApplyFields(group.value(QStringLiteral("fields")), *layout, changed, place, error)
            || !CheckOnlySettingsChanged(model, g, *layout, block, changed, place, error))
            return false;
        file.read.groups[g] = block;
        file.edited.groups[g] = changed;
    }
    // Groups may come in any order, but every group of the model must be there.
    for (EParamGroup g : GetParamGroupsOfModel(model)) {
        if (file.read.groups[g].isEmpty()) {
            error = QStringLiteral("groups.%1: missing; the file must hold every group of %2")
                        .arg(GetParamGroupKey(g), GetDevTypeName(model));
            return false;
        }
    }
    return true;
}
