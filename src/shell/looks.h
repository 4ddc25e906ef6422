#pragma once

class QApplication;

// The visual styles 205 to 219 mapped onto Qt styles and palettes, each its own: light palettes
// in the colours their names call up (210 the default, 215 blue, 217 silver, 218 aqua), 216 dark,
// 219 the platform's own style. Any other id keeps the current palette.
void ApplyLook(QApplication& app, int lookId);
bool IsDarkLook(int lookId);
bool IsKnownLook(int lookId);
