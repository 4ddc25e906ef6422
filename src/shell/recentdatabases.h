#pragma once

#include <QStringList>

// The databases opened last, newest first, kept in the settings (Options/RecentDB). A path is
// listed once; the list holds at most kMaxCount entries.
namespace RecentDatabases {

inline constexpr int kMaxCount = 4;

QStringList Read();
// Puts the path first (moving it up when listed already).
void Add(const QString& path);
void Remove(const QString& path);
// The menu text of entry `index` (from 0): "&1 name.sqlite  (folder)".
QString MenuText(int index, const QString& path);

} // namespace RecentDatabases
