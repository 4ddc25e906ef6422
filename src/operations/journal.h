#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The operation log: one entry per finished operation, with what it did. Entries are published
// on the thread that ends the operation (the front end's); the window shows and files them,
// the command line prints them with --verbose.
struct SJournalEntry
{
    QDateTime time;        // when the operation ended
    QString device;        // the device as the traffic monitor names it; empty for a group task
    QString operation;     // the operation's caption
    QString result;        // "выполнено", "отменено" or the error text the user saw
    bool ok = false;
    qint64 durationMs = 0;
    QString detail;        // "1920 ч", "записано: Система A, Насосы", "файл …"
};

// "16:02:19  RZK-04M-32 № 000777  Чтение архива  выполнено  2.3 с  1920 ч": the parts that are
// present, two blanks apart; the date is left to the daily file's name.
QString JournalLine(const SJournalEntry& entry);
// The result text of an operation's result code and its last error.
QString JournalResultText(int resultCode, const QString& lastError);
// "2.3 с", "850 мс".
QString JournalDurationText(qint64 ms);

namespace Journal
{
using Listener = std::function<void(const SJournalEntry&)>;
// Returns an id for Unsubscribe.
int Subscribe(Listener listener);
void Unsubscribe(int id);
void Publish(const SJournalEntry& entry);
}  // namespace Journal
