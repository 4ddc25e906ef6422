#pragma once

#include <QString>

// What the tree accepts as names and serial numbers, checked alike by the property dialogs, the
// command line and the store itself before anything is written.

// The serial number field of the device dialog takes at most this many characters.
constexpr int kSerNumMaxLength = 10;
constexpr int kSerNumMinLength = 6;

// True when the text holds a control character (line break, carriage return, tab and the like).
bool HasControlChars(const QString& text);
// An object or network name: something besides blanks, and no control characters.
bool IsTreeNameValid(const QString& name);
// A serial number: 6 to 10 characters after trimming, no control characters.
bool IsSerNumValid(const QString& serNum);
