// The operation log: the line each kind of operation ends with, against the simulator.
#include "operations/journal.h"
#include "operations/opresult.h"
#include "operations/paramgroupfields.h"
#include "operations/rdwrparamop.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/servop.h"
#include "qstringprint.h"
#include "simfixture.h"

#include "device/systemblock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Keeps the entries published while it lives.
class CJournalRecorder
{
public:
    // The callback captures this, so copying is deleted. The destructor unsubscribes, so the
    // callback never outlives the vector it appends to.
    CJournalRecorder() : m_id(Journal::Subscribe([this](const SJournalEntry& e) { entries.push_back(e); })) {}
    ~CJournalRecorder() { Journal::Unsubscribe(m_id); }
    CJournalRecorder(const CJournalRecorder&) = delete;
    CJournalRecorder& operator=(const CJournalRecorder&) = delete;
    std::vector<SJournalEntry> entries;

private:
    // Subscription id from Journal::Subscribe, needed to unsubscribe.
    int m_id;
};

constexpr int MODEL = 3;
// Used both as the simulator clock's start and as the base for the times in Cases, so the expected
// details are exact.
const QDateTime DEVICE_CLOCK(QDate(2030, 1, 1), QTime(10, 20, 0));

dkssim::SSimConfig OneDevice()
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(MODEL, MODEL, "JRN003"));
    return config;
}

struct SJournalCase
{
    const char* what;
    // Builds the operation for the shared task.
    std::function<std::unique_ptr<COperation>(const CParamTaskIO& task)> make;
    // Expected operation text; empty means the operation's own caption is expected.
    QString operation;
    QString result;
    QString detail;
};

// The clock correction injects a computer 3 s behind the device, which is enough to be written, so
// the detail reads −3 s. The clock setting shows its time as day.month.year hours:minutes:seconds.
std::vector<SJournalCase> Cases()
{
    return {
        {"current values", [](const CParamTaskIO& t) { return std::make_unique<CReadCurValOp>(t); },
         "Чтение текущих данных", "выполнено", ""},
        {"archive", [](const CParamTaskIO& t) { return std::make_unique<CReadArchHOp>(t, DEVICE_CLOCK.toSecsSinceEpoch() - 3600, 10); },
         "Чтение часовых архивов", "выполнено", "10 ч"},
        {"settings read", [](const CParamTaskIO& t) { return std::make_unique<CRdWrParamOp>(t); },
         "Чтение параметров прибора", "выполнено", "считано: Настройки датчиков, Система A, Система B"},
        {"clock correction",
         [](const CParamTaskIO& t) {
             auto op = std::make_unique<CServOp>(t, CServOp::OP_TIME_SYNC);
             op->SetComputerClock([] { return DEVICE_CLOCK.toSecsSinceEpoch() - 3; });
             return op;
         },
         "Корректировка даты/времени", "выполнено", "часы скорректированы на −3 с"},
        {"clock setting",
         [](const CParamTaskIO& t) {
             auto op = std::make_unique<CServOp>(t, CServOp::OP_TIME_SET);
             op->SetTimeToSet(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)).toSecsSinceEpoch(), true);
             return op;
         },
         "Установка даты/времени", "выполнено", "часы установлены: 03.02.2031 04:05:06"},
        {"valve",
         [](const CParamTaskIO& t) {
             auto op = std::make_unique<CServOp>(t, CServOp::OP_MOVE_FLAP);
             op->SetFlapMove(-25, true);
             return op;
         },
         "", "выполнено", "клапан B: -25%"},
    };
}

TEST(Journal, OneLinePerOperationKind)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(MODEL, MODEL, "JRN003"));
    config.clockStart = static_cast<std::time_t>(DEVICE_CLOCK.toSecsSinceEpoch());
    config.clockSpeed = 0.001;
    SimOnTcp s(config);
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(MODEL, MODEL, QStringLiteral("JRN003"));
    for (const SJournalCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case means the entries come only from this case's operation, so
        // exactly one entry is expected.
        CJournalRecorder journal;
        const std::unique_ptr<COperation> op = c.make(task);
        COperationFrame frame;
        ASSERT_EQ(frame.Exec(*op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
        ASSERT_EQ(journal.entries.size(), 1u);
        const SJournalEntry& e = journal.entries.front();
        EXPECT_EQ(e.device, QStringLiteral("RZK-04M-32 № JRN003"));
        EXPECT_EQ(e.operation, c.operation.isEmpty() ? op->GetCaption() : c.operation);
        EXPECT_EQ(e.result, c.result);
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.detail, c.detail);
        // Checks the line layout: time, device, operation and result separated by two spaces, with
        // the detail, when present, at the end.
        const QString line = JournalLine(e);
        EXPECT_TRUE(line.startsWith(e.time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  RZK-04M-32 № JRN003  ") +
                                    e.operation + QStringLiteral("  выполнено  ")))
            << line.toStdString();
        EXPECT_TRUE(c.detail.isEmpty() || line.endsWith(QStringLiteral("  ") + c.detail)) << line.toStdString();
    }
}

// Only system B is changed, so the write set holds just that group and the detail names it alone.
TEST(Journal, WriteNamesTheGroupsItWrote)
{
    SimOnTcp s(OneDevice());
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(MODEL, MODEL, QStringLiteral("JRN003"));
    CRdWrParamOp reader(task);
    COperationFrame f1;
    ASSERT_EQ(f1.Exec(reader), OP_RESULT_OK);
    SParamGroupSet edited = reader.GetGroups();
    CSysFieldValues values;
    ASSERT_TRUE(FillSystemFields(MODEL, edited.groups[PARAM_GROUP_SYS_B], values));
    const SSysField& field = GetSysFields(MODEL).front();
    values.Set(field.page, field.control, values.Get(field.page, field.control) + 1.0);
    edited.groups[PARAM_GROUP_SYS_B] = BuildSystemBlock(MODEL, values);

    CJournalRecorder journal;
    CRdWrParamOp writer(task, BuildParamWriteSet(edited, reader.GetGroups()));
    COperationFrame f2;
    ASSERT_EQ(f2.Exec(writer), OP_RESULT_OK);
    ASSERT_EQ(journal.entries.size(), 1u);
    EXPECT_EQ(journal.entries[0].detail, QStringLiteral("записано: Система B"));
}

TEST(Journal, FailureCarriesTheTextTheUserSaw)
{
    SimOnTcp s(OneDevice());
    ASSERT_TRUE(s.started);
    // The serial does not match the device, so the operation fails and the journal must carry the
    // failure.
    const CParamTaskIO task = s.Task(MODEL, MODEL, QStringLiteral("OTHER1"));
    CJournalRecorder journal;
    CReadCurValOp op(task);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_FAILED);
    ASSERT_EQ(journal.entries.size(), 1u);
    EXPECT_FALSE(journal.entries[0].ok);
    // The journal result is the frame's error text with its whitespace and line breaks collapsed.
    EXPECT_EQ(journal.entries[0].result, frame.GetLastErrorText().simplified());
    EXPECT_FALSE(journal.entries[0].result.isEmpty());
    EXPECT_TRUE(journal.entries[0].detail.isEmpty());
}

TEST(Journal, DurationAndResultTexts)
{
    // Under a second is shown in milliseconds; above it, seconds with one decimal, as 2345 gives
    // 2.3.
    EXPECT_EQ(JournalDurationText(850), QStringLiteral("850 мс"));
    EXPECT_EQ(JournalDurationText(2345), QStringLiteral("2.3 с"));
    // For a cancel, the result text ignores the given message.
    EXPECT_EQ(JournalResultText(OP_RESULT_CANCEL, QStringLiteral("что-то")), QStringLiteral("отменено"));
    EXPECT_EQ(JournalResultText(OP_RESULT_FAILED, QStringLiteral("Нет ответа\nот прибора")), QStringLiteral("Нет ответа от прибора"));
    // A failure with no text falls back to a generic error word.
    EXPECT_EQ(JournalResultText(OP_RESULT_FAILED, QString()), QStringLiteral("ошибка"));
}

}  // namespace
