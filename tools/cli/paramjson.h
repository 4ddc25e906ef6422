#pragma once

#include "operations/paramgroups.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

// The settings groups of a device as JSON, for reading, editing by hand and writing back:
//
//   { "device": 12, "ser_num": "000123", "type_dev": 3, "read_time": "2026-03-10 10:30:00",
//     "groups": { "sensors": { "hex": "…", "fields": [ { "offset": 0, "size": 4, "value": 0 }, … ] },
//                 "system_a": { … }, "system_b": { … } } }
//
// "hex" is the group as read (host byte order) and stays as it is; "fields" lists every
// field of the group at its offset with its raw value (16- and 32-bit fields as numbers,
// everything else byte by byte); a field that a parameter page shows also carries the page's
// title, its label and the text the page shows for the value.
// Writing applies the field values onto "hex" and sends the groups that then differ, built from
// their page fields.
QJsonObject ParamSetToJson(int idDev, const QString& serNum, const SParamGroupSet& groups, int64_t readTime);

// What such a document holds.
struct SParamFile
{
    int device = 0;        // the device it was read from; 0 when it does not say
    QString serNum;        // that device's serial number; empty when it does not say
    int64_t readTime = 0;  // when `read` was read (seconds since 1970); 0 when it does not say
    SParamGroupSet read;   // the groups as read ("hex")
    SParamGroupSet edited; // the groups with the field values applied
};

// Reads such a document. False with the reason and its place ("groups.loop.fields[3].value: …")
// when a part is missing or of the wrong kind, a group is missing or does not belong to the
// model, a field is unknown, given twice or does not fit, or a value changes bytes that are no
// setting (a write makes them 0 or keeps the device's own).
bool ParamSetFromJson(const QJsonObject& doc, SParamFile& file, QString& error);
