#pragma once

#include "link/frameobserver.h"

#include <QString>
#include <QStringList>

// A frame of the line in words: the parts of its head line and, for the blocks the regulators
// know (identification, clock, current values, archive records, settings groups, valve), their
// named fields with values and units, read with the device tables the rest of the program uses.
struct SFrameText
{
    QString time;       // "15:04:05.123"
    QString direction;  // "→" written, "←" received, "×" dropped
    QString silence;    // quiet time before the frame ("12.5 мс"), empty when none was measured
    QString bytes;      // hex for RTU, the characters for ASCII frames and the modem's dialogue
    QString verdict;    // checksum and how the frame ended ("CRC верна", "ответ оборван: 5 из 37 байт")
    QString summary;    // address, function, registers or records, byte count, exception
    QStringList fields; // "Часы прибора: 13.12.2026 10:00:00"
};

SFrameText DecodeFrame(const SLinkFrame& frame);

// The frame as text: the head line, then its fields indented by four blanks; hexOnly keeps the
// time, direction, pause and bytes only.
QStringList FrameTextLines(const SFrameText& text, bool hexOnly);
// The head line alone.
QString FrameHeadLine(const SFrameText& text, bool hexOnly);
