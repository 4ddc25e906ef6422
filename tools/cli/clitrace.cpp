/*
 * Listens to device traffic and the operation journal for the command-line tool. CFramePrinter is
 * registered with FrameObservers. It decodes each frame with DecodeFrame and FrameTextLines and
 * writes the lines to a file or to stderr. CCliTrace owns the printer and the journal subscription
 * id, and its destructor ends both subscriptions.
 */
#include "clitrace.h"

#include "clienv.h"

#include "device/framedecoder.h"
#include "operations/journal.h"

class CCliTrace::CFramePrinter : public IFrameObserver
{
public:
    explicit CFramePrinter(std::unique_ptr<QFile> file) : m_file(std::move(file)) {}

    void OnFrame(const SLinkFrame& frame) override
    {
        const QStringList lines = FrameTextLines(DecodeFrame(frame), false);
        // The lock covers all lines of one frame, so frames reported from different threads do not
        // mix their lines.
        std::lock_guard guard(m_lock);
        for (const QString& line : lines) {
            if (m_file)
                m_file->write(line.toUtf8() + '\n');
            else
                PrintErr(line);
        }
        if (m_file)
            m_file->flush();
    }

private:
    std::mutex m_lock;
    std::unique_ptr<QFile> m_file;
};

CCliTrace::~CCliTrace()
{
    if (m_printer)
        FrameObservers::Unsubscribe(m_printer.get());
    // A zero id means StartJournal was never called.
    if (m_journalId)
        Journal::Unsubscribe(m_journalId);
}

bool CCliTrace::StartTrace(const QString& filePath)
{
    std::unique_ptr<QFile> file;
    if (!filePath.isEmpty()) {
        file = std::make_unique<QFile>(filePath);
        // Truncate replaces any earlier trace in the same file. An empty path leaves `file` null,
        // and the lines go to stderr.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            Fail(QStringLiteral("cannot write the trace file \"%1\": %2").arg(filePath, file->errorString()));
            return false;
        }
    }
    m_printer = std::make_shared<CFramePrinter>(std::move(file));
    FrameObservers::Subscribe(m_printer);
    return true;
}

void CCliTrace::StartJournal()
{
    m_journalId = Journal::Subscribe([](const SJournalEntry& entry) { PrintErr(JournalLine(entry)); });
}
