#pragma once

#include <QIcon>

// The drawn icon of a main window command; a null icon for commands without one.
QIcon CommandIcon(int id);
