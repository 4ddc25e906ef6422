#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The named fields of the register blocks and archive records a frame carries, in the words and
// units of the program's own tables. Bytes are in device order as they went over the line.

// The block a register range of a model is ("часы прибора"), or an empty text.
QString RegisterBlockName(int type_dev, uint16_t start, uint16_t count);
// The fields of the block at that register range; empty for an unknown block or a size that is
// not the block's.
QStringList RegisterBlockFields(int type_dev, uint16_t start, uint16_t count, const QByteArray& wire);
// One line per archive record ("Запись 17: 13.12.2026 10:00; Тнв, °С 1.25; …"); `numbers` are the
// record numbers the request asked for, in order.
QStringList ArchiveRecordLines(int type_dev, const QList<uint16_t>& numbers, const QList<QByteArray>& records);
