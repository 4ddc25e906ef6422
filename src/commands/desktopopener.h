#pragma once

#include <QString>

#include <functional>

class QObject;

// Shows a written file with the desktop's program for it. `failed` is called, perhaps later,
// when the desktop could not show it.
using FileOpener = std::function<void(const QString& path, std::function<void()> failed)>;

// The desktop's opener. Where a command-line opener is used (xdg-open on Linux, or `program`
// when given), its exit status decides: it fails when it cannot start or ends with a non-zero
// status; an opener still running (showing the file itself) has not failed. Elsewhere the
// desktop services' answer decides. The opener's processes belong to `owner`.
FileOpener DesktopFileOpener(QObject* owner, const QString& program = QString());
