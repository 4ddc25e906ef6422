#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace SQLite3 {

// Text crosses into SQLite as UTF-8 and comes back from it as UTF-8.
QByteArray ToUtf8(const QString& text);
QString FromUtf8(const QByteArray& text);

// One connection to a database file. Keeps the result code and error text of its last call.
class CSQLiteDB
{
public:
    CSQLiteDB() = default;
    CSQLiteDB(const CSQLiteDB&) = delete;
    CSQLiteDB& operator=(const CSQLiteDB&) = delete;
    virtual ~CSQLiteDB();

    // Opens the file read-write, creating it when missing. The path is always a file name, never
    // an SQLite URI. On failure no handle is kept.
    bool Open(const QByteArray& pathUtf8);
    // Finalizes every statement still compiled on the connection, then closes it.
    bool Close();

    sqlite3* GetHandle() const { return m_db; }
    bool IsOpen() const { return m_db != nullptr; }
    int GetResult() const { return m_result; }
    const QString& GetErrorText() const { return m_errorText; }
    // Changes whenever the connection is opened or closed; statements compiled on an earlier
    // connection were finalized by Close and must not be touched again.
    quint64 GetGeneration() const { return m_generation; }

    // How long a call waits for a lock another program holds before it fails as busy; applied at
    // once and to every later opening.
    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const { return m_busyTimeoutMs; }
    static constexpr int kDefaultBusyTimeoutMs = 5000;

private:
    sqlite3* m_db = nullptr;
    int m_result = 0;
    QString m_errorText;
    quint64 m_generation = 0;
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
};

} // namespace SQLite3
