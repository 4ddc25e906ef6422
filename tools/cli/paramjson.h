#pragma once

#include "operations/paramgroups.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

// The settings groups of a device as JSON, for reading, editing by hand and writing back:
//
//   { "device": 12, "type_dev": 3, "read_time": "2026-03-10 10:30:00",
//     "groups": { "sensors": { "hex": "…", "fields": [ { "offset": 0, "size": 4, "value": 0 }, … ] },
//                 "system_a": { … }, "system_b": { … } } }
//
// "hex" is the group as read (host byte order) and stays as it is; "fields" lists every
// field of the group at its offset with its raw value (16- and 32-bit fields as numbers,
// everything else byte by byte); a field that a parameter page shows also carries the page's
// title, its label and the text the page shows for the value.
// Writing applies the field values onto "hex" and sends the groups that then differ.
QJsonObject ParamSetToJson(int idDev, const SParamGroupSet& groups, int64_t readTime);

// Reads such a document: `read` gets the groups as read ("hex"), `edited` the groups with
// the field values applied. False with the reason on a malformed document or a value that
// does not fit its field.
bool ParamSetFromJson(const QJsonObject& doc, int& idDev, SParamGroupSet& read, SParamGroupSet& edited,
                      QString& error);
