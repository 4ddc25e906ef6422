#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSettings;

// The update settings file: the address of the release feed as 8-bit text, enciphered as one
// ARC4 stream. No header, length or checksum; after deciphering, the text up to the first zero
// byte (or the end of the file) is the address.

// The settings file of a program file: its folder and base name (up to the last dot), then
// ".upd" ("/opt/dks/dks-rzk" → "/opt/dks/dks-rzk.upd", "C:/x/DKS_RZK.exe" → "C:/x/DKS_RZK.upd").
QString UpdateSettingsFilePath(const QString& programPath);

// The cipher key: the setting "Options/UpdateKey" as UTF-8, or the built-in default when the
// setting is absent or empty. The program and the tool that writes the file both read it here.
QByteArray UpdateCipherKey(const QSettings& settings);

// Enciphers or deciphers a whole stream under `key`.
QByteArray CipherUpdateStream(const QByteArray& data, const QByteArray& key);

// The feed address read from `path`: nothing when the file is missing, not a regular file,
// empty or unreadable. The deciphered text itself is not checked.
std::optional<QByteArray> ReadUpdateFeed(const QString& path, const QByteArray& key);

// Whether a feed address may be handed to the update library: an https address with a host
// (the feed tells the library what to download, so only over an authenticated connection).
bool IsSecureFeedAddress(const QByteArray& address);

// Writes `address` enciphered to `path`, replacing the file as a whole; false with `error`
// set when it cannot be written.
bool WriteUpdateFeed(const QString& path, const QByteArray& address, const QByteArray& key, QString& error);
