#pragma once

#include <QIcon>

class QPalette;

// Small pictures of the operation dialogs, drawn by us in the palette's colours.

// A clock face: "back to the computer's clock".
QIcon MakeClockIcon(const QPalette& pal);

// The four valve commands.
enum class EFlapImage : int
{
    OpenFull,
    OpenPercent,
    ClosePercent,
    CloseFull,
};
QIcon MakeFlapIcon(EFlapImage image, const QPalette& pal);
