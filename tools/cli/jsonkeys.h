#pragma once

#include <QByteArray>
#include <QString>

// A key that stands twice in one object of a JSON text, which a JSON reader would silently
// resolve to one of the two values. `json` must already be known to be well-formed.
// True with `place` set ("groups.loop.hex, line 12") when there is one; the first is reported.
bool FindDuplicateJsonKey(const QByteArray& json, QString& place);
