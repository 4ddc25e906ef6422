#pragma once

#include <QDate>
#include <QString>

struct SJournalEntry;

// The operation log on disk: one UTF-8 text file per day ("YYYY-MM-DD.log") in a folder, each
// entry one line appended.
class CJournalFile
{
public:
    // The folder: "…/DKS_RZK/log" in the user's application data.
    static QString DefaultFolder();

    explicit CJournalFile(QString folder = DefaultFolder());

    QString PathFor(const QDate& day) const;
    // Appends the entry's line to the file of its day; false when it cannot be written.
    bool Append(const SJournalEntry& entry) const;

private:
    QString m_folder;
};
