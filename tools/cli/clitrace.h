#pragma once

#include "link/frameobserver.h"

#include <QFile>
#include <QString>

#include <memory>
#include <mutex>

// The traffic of every device exchange, decoded as the window's traffic pane shows it, on stderr
// or in a file (UTF-8); and the operation log's line of each operation on stderr. Both listen
// only while this object lives.
class CCliTrace
{
public:
    CCliTrace() = default;
    ~CCliTrace();
    CCliTrace(const CCliTrace&) = delete;
    CCliTrace& operator=(const CCliTrace&) = delete;

    // Decoded frames to stderr, or to the file when a path is given; false (with the reason
    // on stderr) when the file cannot be written.
    bool StartTrace(const QString& filePath);
    // Journal lines to stderr.
    void StartJournal();

private:
    class CFramePrinter;
    std::shared_ptr<CFramePrinter> m_printer;
    int m_journalId = 0;
};
