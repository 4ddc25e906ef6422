#pragma once

class QApplication;

// The visual styles 205 to 219 mapped onto Qt styles and palettes: 205-210 and 217 a light
// palette (210 the default), 215 blue-accented, 218 teal-accented, 216 dark, 219 the platform's
// own style. Any other id keeps the current palette.
void ApplyLook(QApplication& app, int lookId);
bool IsDarkLook(int lookId);
bool IsKnownLook(int lookId);
