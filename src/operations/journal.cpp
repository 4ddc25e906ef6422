/*
 * Formats journal entries as text and keeps a process-wide list of listeners keyed by increasing
 * ids. Publish hands an entry to each listener subscribed at that moment, in id order.
 */
#include "operations/journal.h"

#include "operations/opresult.h"

#include <QStringList>

#include <map>
#include <mutex>

namespace
{

struct SListeners
{
    std::mutex lock;
    std::map<int, Journal::Listener> list;
    int nextId = 1;
};

SListeners& Listeners()
{
    // A function-local static, so the list is built on its first use from any thread.
    static SListeners listeners;
    return listeners;
}

}  // namespace

QString JournalDurationText(qint64 ms)
{
    if (ms < 1000)
        return QStringLiteral("%1 мс").arg(ms);
    // Example: 1500 ms becomes "1.5 с" with one decimal, while 999 ms stays "999 мс".
    return QStringLiteral("%1 с").arg(static_cast<double>(ms) / 1000.0, 0, 'f', 1);
}

QString JournalResultText(int resultCode, const QString& lastError)
{
    if (resultCode == OP_RESULT_OK)
        return QStringLiteral("выполнено");
    if (resultCode == OP_RESULT_CANCEL)
        return QStringLiteral("отменено");
    const QString text = lastError.simplified();
    return text.isEmpty() ? QStringLiteral("ошибка") : text;
}

QString JournalLine(const SJournalEntry& entry)
{
    QStringList parts{entry.time.toString(QStringLiteral("HH:mm:ss"))};
    for (const QString& part : {entry.device, entry.operation, entry.result, JournalDurationText(entry.durationMs), entry.detail})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("  "));
}

namespace Journal
{

int Subscribe(Listener listener)
{
    SListeners& l = Listeners();
    std::lock_guard guard(l.lock);
    const int id = l.nextId++;
    l.list.emplace(id, std::move(listener));
    return id;
}

void Unsubscribe(int id)
{
    SListeners& l = Listeners();
    std::lock_guard guard(l.lock);
    l.list.erase(id);
}

void Publish(const SJournalEntry& entry)
{
    std::map<int, Listener> list;
    {
        SListeners& l = Listeners();
        std::lock_guard guard(l.lock);
        // The map is copied under the lock and the listeners run outside it, so a listener may
        // subscribe or unsubscribe without deadlock. A listener removed during the call still
        // receives this entry.
        list = l.list;
    }
    for (const auto& [id, listener] : list)
        listener(entry);
}

}  // namespace Journal
