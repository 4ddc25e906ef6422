#pragma once

#include <QString>

// The sample report templates shipped with the program: <prefix>/share/dks-rzk/templates
// beside an installed program, a "templates" folder beside the program, or the build's own
// folder (found relative to the program file) when run from the build tree. Empty when none
// is found.
QString ShippedTemplatesFolder();

// The folder the export offers: the main window's templates folder when it holds a
// "list.txt", else the shipped one (else the main window's all the same).
QString ExportTemplatesFolder(const QString& configured);
