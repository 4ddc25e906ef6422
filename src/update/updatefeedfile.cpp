/*
 * Reads and writes the update settings file. The path comes from the program's path and the key
 * from the settings. CipherUpdateStream runs one fresh cipher stream over the whole content, so
 * reading and writing are the same operation.
 */
#include "updatefeedfile.h"

#include "cryptarc4.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

namespace {

const char DEFAULT_CIPHER_KEY[] = "Xelbro-Tan/DKS_RZK/upd";

}  // namespace

QString UpdateSettingsFilePath(const QString& programPath)
{
    const QFileInfo program(programPath);
    return program.dir().filePath(program.completeBaseName() + QStringLiteral(".upd"));
}

QByteArray UpdateCipherKey(const QSettings& settings)
{
    const QByteArray key = settings.value(QStringLiteral("Options/UpdateKey")).toString().toUtf8();
    return key.isEmpty() ? QByteArray(DEFAULT_CIPHER_KEY) : key;
}

QByteArray CipherUpdateStream(const QByteArray& data, const QByteArray& key)
{
    // The output starts at the input's size, and the cipher overwrites every byte of it.
    QByteArray out(data.size(), '\0');
    // A new cipher for each call, so every file is handled from the first byte of the keystream.
    CCryptARC4 cipher;
    cipher.SetKey(reinterpret_cast<const std::uint8_t*>(key.constData()), static_cast<std::size_t>(key.size()));
    cipher.Process(reinterpret_cast<const std::uint8_t*>(data.constData()), reinterpret_cast<std::uint8_t*>(out.data()),
                   static_cast<std::size_t>(data.size()));
    return out;
}

std::optional<QByteArray> ReadUpdateFeed(const QString& path, const QByteArray& key)
{
    const QFileInfo info(path);
    // Checked before opening, so a folder or an empty file gives nothing rather than an empty
    // text.
    if (!info.exists() || !info.isFile() || info.size() < 1)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    // A read error also gives nothing, even when some bytes were read.
    if (data.isEmpty() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    const QByteArray text = CipherUpdateStream(data, key);
    const qsizetype zero = text.indexOf('\0');
    // Text after the first zero byte is dropped. Deciphered bytes "abc", zero, "xyz" give "abc".
    return zero < 0 ? text : text.left(zero);
}

bool IsSecureFeedAddress(const QByteArray& address)
{
    // StrictMode rejects characters that are not allowed in a URL rather than repairing them.
    const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

bool WriteUpdateFeed(const QString& path, const QByteArray& address, const QByteArray& key, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // A failed write makes commit fail and report the error there. Until commit, the old file
    // stays as it was.
    file.write(CipherUpdateStream(address, key));
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
