/*
 * Runs device operations against a simulated set of devices served over TCP, through
 * COperationFrame::Exec, and checks what each operation reports afterwards. Each test builds a
 * task from a model, an address and a serial number, runs one or more operations, and then
 * compares the operation's getters with the simulator's request counter and recorded state, and
 * with messages caught by a recording sink. The simulator's request counter grows over its whole
 * life, so several tests take a snapshot first. Expected counts follow the order of exchanges:
 * identification, then the serial number, then the operation's own requests. The areas covered are
 * current values, hourly archives and their storage, parameter read and write, clock correction
 * and setting, valve commands, cancellation, and status checks across networks with their report.
 */
#include "operations/checkstatdevop.h"
#include "operations/opresult.h"
#include "operations/paramgroupfields.h"
#include "operations/rdwrparamop.h"
#include "operations/readarchhop.h"
#include "operations/readcurvalop.h"
#include "operations/readresults.h"
#include "operations/servop.h"
#include "operations/statusreport.h"
#include "qstringprint.h"
#include "recordingsink.h"
#include "simfixture.h"
#include "sim/simdevice.h"
#include "waitfor.h"

#include "device/modeltable.h"
#include "device/rzkcurdata.h"
#include "device/systemblock.h"
#include "link/channelio.h"
#include "operations/devicecommands.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Gives models 1 to 7, each with both leading arguments equal to the model number and the serial
// "SER00" plus that number, so model 3 gets "SER003".
dkssim::SSimConfig AllModels()
{
    dkssim::SSimConfig c;
    for (int m = 1; m <= 7; ++m)
        c.devices.push_back(SimOnTcp::Device(m, m, "SER00" + std::to_string(m)));
    return c;
}

// Builds the same serial as AllModels as a QString, so Ser(4) is "SER004" and tasks and
// expectations stay in step with the simulator.
QString Ser(int m)
{
    return QStringLiteral("SER00%1").arg(m);
}

TEST(DeviceOps, CurrentValuesOfEveryModel)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    for (int m = 1; m <= 7; ++m) {
        const CParamTaskIO task = s.Task(m, m, Ser(m).toLower());  // serial numbers compare case-less
        CReadCurValOp op(task);
        COperationFrame frame;
        // This time is taken before Exec, so GetReadTime() >= before shows that the read time is
        // stamped during the operation.
        const int64_t before = QDateTime::currentSecsSinceEpoch();
        ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << m << " " << frame.GetLastErrorText().toStdString();
        EXPECT_EQ(static_cast<unsigned>(op.GetRecord().size()), GetCurDataSize(m)) << m;
        EXPECT_EQ(IdStrToDevTypeName(op.GetIdStr()), GetDevTypeName(m)) << op.GetIdStr().toStdString();
        EXPECT_EQ(op.GetSerNum(), Ser(m));
        EXPECT_GE(op.GetReadTime(), before);
        const auto simTime = s.sim.DeviceTime(m);
        ASSERT_TRUE(simTime.has_value());
        // The 2-second margin allows the simulator clock to tick between the device's reply and
        // this query.
        EXPECT_LE(std::llabs(op.GetDeviceTime() - static_cast<int64_t>(*simTime)), 2) << m;
    }
}

TEST(DeviceOps, IdentityMismatchStopsBeforeAnyFurtherRequest)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    // The device at address 3 is a model 3; the task says model 2.
    const CParamTaskIO task = s.Task(2, 3, Ser(3));
    CReadCurValOp op(task);
    COperationFrame frame;
    EXPECT_EQ(frame.Exec(op), OP_RESULT_FAILED);
    EXPECT_FALSE(frame.GetLastErrorText().isEmpty());
    EXPECT_TRUE(frame.GetLastErrorText().contains(op.GetIdStr())) << frame.GetLastErrorText().toStdString();
    // Only the identification reply was needed to detect the wrong model, so no serial or data
    // request follows it.
    EXPECT_EQ(s.sim.RequestCount(), 1u);

    const CParamTaskIO wrongSerial = s.Task(3, 3, QStringLiteral("OTHER1"));
    CReadCurValOp op2(wrongSerial);
    COperationFrame frame2;
    EXPECT_EQ(frame2.Exec(op2), OP_RESULT_FAILED);
    // The counter is cumulative: 1 from the first run plus 2 here gives 3.
    EXPECT_EQ(s.sim.RequestCount(), 3u);  // identification and serial number only
}

// Needs no simulator. The first pass has no connection parameters at all, and the second sets
// connection kind 7. Both must fail with the same unknown-channel text.
TEST(DeviceOps, UnknownConnectionKindOpensNothing)
{
    CParamTaskIO task;
    task.type_dev = 1;
    int factoryCalls = 0;
    for (bool withParam : {false, true}) {
        if (withParam) {
            task.param = std::make_unique<CChannelParamCOM>();
            task.param->type_connect = 7;
        }
        CReadCurValOp op(task);
        // The factory only counts calls and then delegates, so the test can see which pass reached
        // channel creation.
        op.SetChannelFactory([&](int kind, COperationContext* ctx, std::atomic<int>* running) {
            ++factoryCalls;
            return CreateChannelIO(kind, ctx, running);
        });
        CRecordingSink sink;
        COperationFrame frame(&sink);
        EXPECT_EQ(frame.Exec(op), OP_RESULT_FAILED);
        EXPECT_EQ(frame.GetLastErrorText(), QStringLiteral("Задан неизвестный канал соединения с прибором."));
    }
    // Together with the count comment, this shows that the pass without parameters fails before
    // the factory is consulted.
    EXPECT_EQ(factoryCalls, 1);  // asked once for kind 7, which gives none
}

// Reads 10 hourly records of model 2, starting an hour back. The 340 received bytes are 34 per
// record, and BuildArchReadResult turns them into a block of 10.
TEST(DeviceOps, ArchiveReadDeliversSlotsThatBecomeABlock)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(2, 2, Ser(2));
    const int64_t last = QDateTime::currentSecsSinceEpoch() - 3600;
    CReadArchHOp op(task, last, 10);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    EXPECT_EQ(op.GetRecordsRead(), 10);
    EXPECT_EQ(frame.ReceivedData().size(), 340);
    const SArchReadResult r = BuildArchReadResult(2, frame.ReceivedData(), op.GetRecordsRead());
    ASSERT_EQ(r.outcome, EArchReadOutcome::Block);
    EXPECT_EQ(r.block.GetCount(), 10u);
    // Of the three connection kinds checked, only the modem returns a nonzero per-request record
    // limit.
    EXPECT_EQ(ArchRecordsPerRequestLimit(CONNECT_MODEM), 4u);
    EXPECT_EQ(ArchRecordsPerRequestLimit(CONNECT_TCPIP), 0u);
    EXPECT_EQ(ArchRecordsPerRequestLimit(CONNECT_COM), 0u);
}

// The archive read decodes and stores what it read on its own worker, through a database
// connection of its own; a database another program holds locked refuses the store, and the
// block is handed on all the same.
TEST(DeviceOps, ArchiveReadStoresItsBlockOnTheWorker)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("arch.sqlite"));
    int idDev = 0;
    {
        CPrgSQLiteDBDKS db;
        ASSERT_TRUE(db.OpenDB(path));
        CObjTreeStore store(db);
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть");
        net.type_connect = CONNECT_TCPIP;
        idDev = store.AddDev(store.AddNet(store.AddObj(QStringLiteral("Объект"), QString()), net), Ser(2), 2, 2);
        ASSERT_GT(idDev, 0);
    }
    // Opens a fresh connection on each call, so it sees what the operation committed. If the file
    // cannot be opened it gives nullopt.
    const auto storedHours = [&] {
        CPrgSQLiteDBDKS db;
        return db.OpenDB(path) ? GetStoredArchLast(db, 2, idDev) : std::nullopt;
    };
    // The locked case must run first. If the free case ran first, its stored hours would already
    // be in the file and the locked case's check would see them.
    const struct
    {
        const char* what;
        bool lockedByAnother;
        bool stored;
    } cases[] = {
        {"held by another program", true, false},
        {"free", false, true},
    };
    for (const auto& c : cases) {
        sqlite3* other = nullptr;
        // A second raw connection is opened in both cases. Only the locked case begins an
        // exclusive transaction, which keeps the operation's connection from writing.
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        if (c.lockedByAnother) {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const CParamTaskIO task = s.Task(2, 2, Ser(2));
        CReadArchHOp op(task, QDateTime::currentSecsSinceEpoch() - 3600, 10);
        op.StoreInto(path, idDev);
        COperationFrame frame;
        EXPECT_EQ(frame.Exec(op), OP_RESULT_OK) << c.what << " " << frame.GetLastErrorText().toStdString();
        // The lock is released only after Exec, so it spans the whole store attempt. In the free
        // case no transaction is open, and the result of this rollback is ignored.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ASSERT_TRUE(op.HasResult()) << c.what;
        EXPECT_EQ(op.GetResult().outcome, EArchReadOutcome::Block) << c.what;
        EXPECT_EQ(op.GetResult().block.GetCount(), 10u) << c.what;
        // The result is delivered as a block either way; only IsStored and the database contents
        // depend on the lock.
        EXPECT_EQ(op.IsStored(), c.stored) << c.what;
        EXPECT_EQ(storedHours().has_value(), c.stored) << c.what;
    }
}

// A CRdWrParamOp built from the task alone is in read mode. The test checks that all groups arrive
// and that the sensor group has the size the model table gives.
TEST(DeviceOps, ParameterReadGroupsBySize)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    for (int m = 1; m <= 7; ++m) {
        const CParamTaskIO task = s.Task(m, m, Ser(m));
        CRdWrParamOp op(task);
        EXPECT_TRUE(op.IsReadMode());
        EXPECT_EQ(op.GetCaption(), QStringLiteral("Чтение параметров прибора"));
        COperationFrame frame;
        ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << m << frame.GetLastErrorText().toStdString();
        EXPECT_TRUE(op.GetGroups().IsComplete()) << m;
        EXPECT_EQ(static_cast<unsigned>(op.GetGroups().groups[PARAM_GROUP_SENS].size()), GetParamGroupSize(m, PARAM_GROUP_SENS));
    }
}

// Changes one system-B field of model 3, writes, and then checks through a fresh read that system
// A and the sensor settings are untouched.
TEST(DeviceOps, WritingSystemBWritesAndReadsBackSystemBOnly)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    const int m = 3;
    const CParamTaskIO task = s.Task(m, m, Ser(m));
    CRdWrParamOp reader(task);
    COperationFrame f1;
    ASSERT_EQ(f1.Exec(reader), OP_RESULT_OK);
    const SParamGroupSet before = reader.GetGroups();

    SParamGroupSet edited = before;
    CSysFieldValues values;
    ASSERT_TRUE(FillSystemFields(m, before.groups[PARAM_GROUP_SYS_B], values));
    const SSysField& field = GetSysFields(m).front();
    // Adding 1.0 makes the rebuilt block certain to differ from what was read, so the diff below
    // marks system B.
    values.Set(field.page, field.control, values.Get(field.page, field.control) + 1.0);
    edited.groups[PARAM_GROUP_SYS_B] = BuildSystemBlock(m, values);
    // The write set is marked by comparing edited against before, so only groups whose bytes
    // changed are written.
    const SParamGroupSet toWrite = BuildParamWriteSet(edited, before);
    ASSERT_TRUE(toWrite.marks[PARAM_GROUP_SYS_B]);
    ASSERT_FALSE(toWrite.marks[PARAM_GROUP_SYS_A] || toWrite.marks[PARAM_GROUP_SENS]);

    const unsigned requestsBefore = s.sim.RequestCount();
    CRdWrParamOp writer(task, toWrite);
    EXPECT_FALSE(writer.IsReadMode());
    EXPECT_EQ(writer.GetCaption(), QStringLiteral("Запись параметров прибора"));
    COperationFrame f2;
    ASSERT_EQ(f2.Exec(writer), OP_RESULT_OK) << f2.GetLastErrorText().toStdString();
    // identification, serial number, one write, one read back
    EXPECT_EQ(s.sim.RequestCount() - requestsBefore, 4u);
    // After a write the operation holds the group as it read it back from the device, not the
    // bytes it sent.
    EXPECT_FALSE(SystemBlocksDiffer(m, writer.GetGroups().groups[PARAM_GROUP_SYS_B], toWrite.groups[PARAM_GROUP_SYS_B]));

    CRdWrParamOp again(task);
    COperationFrame f3;
    ASSERT_EQ(f3.Exec(again), OP_RESULT_OK);
    EXPECT_FALSE(SystemBlocksDiffer(m, again.GetGroups().groups[PARAM_GROUP_SYS_B], toWrite.groups[PARAM_GROUP_SYS_B]));
    EXPECT_FALSE(SystemBlocksDiffer(m, again.GetGroups().groups[PARAM_GROUP_SYS_A], before.groups[PARAM_GROUP_SYS_A]));
    EXPECT_FALSE(ParamGroupDiffers(m, PARAM_GROUP_SENS, again.GetGroups().groups[PARAM_GROUP_SENS], before.groups[PARAM_GROUP_SENS]));
}

// The device clocks all but stand still (one second in a thousand) and the computer's clock is given, so every
// difference is exact.
struct SClockCase
{
    // Label printed with failures.
    const char* what;
    // Starting value of the simulator clock.
    QDateTime device;
    // Value the injected computer clock returns.
    QDateTime computer;
    // Expected result code of Exec.
    int expected;
    // Expected error text; empty on success.
    const char* error;
    // Whether the device clock should end at the computer's time.
    bool written;
};

// The cases trace the rules. With the device 2 s behind or 2 s ahead, nothing is written; at 3 s
// behind, the clock is written. Device 11:00:05 against computer 10:59:50 is only 15 s apart but
// crosses an hour, so it is refused. A device at 10:09:00 against a computer at 10:40:00 is 31
// min, 1860 s, and is refused with that number in the text.
TEST(DeviceOps, ClockCorrectionRules)
{
    const QDate day(2026, 3, 10);
    const SClockCase cases[] = {
        {"2 s behind", QDateTime(day, QTime(10, 20, 0)), QDateTime(day, QTime(10, 20, 2)), OP_RESULT_OK, "", false},
        {"3 s behind", QDateTime(day, QTime(10, 20, 0)), QDateTime(day, QTime(10, 20, 3)), OP_RESULT_OK, "", true},
        {"2 s ahead", QDateTime(day, QTime(10, 20, 2)), QDateTime(day, QTime(10, 20, 0)), OP_RESULT_OK, "", false},
        {"across the hour", QDateTime(day, QTime(11, 0, 5)), QDateTime(day, QTime(10, 59, 50)), OP_RESULT_FAILED,
         "Корректировка возможна в пределах часа", false},
        {"31 min behind", QDateTime(day, QTime(10, 9, 0)), QDateTime(day, QTime(10, 40, 0)), OP_RESULT_FAILED,
         "Разница во времени больше 30 минут: 1860 с.", false},
    };
    for (const SClockCase& c : cases) {
        dkssim::SSimConfig config;
        config.devices.push_back(SimOnTcp::Device(1, 1, "CLK001"));
        config.clockStart = static_cast<std::time_t>(c.device.toSecsSinceEpoch());
        config.clockSpeed = 0.001;
        SimOnTcp s(config);
        ASSERT_TRUE(s.started);
        const CParamTaskIO task = s.Task(1, 1, QStringLiteral("CLK001"));
        CServOp op(task, CServOp::OP_TIME_SYNC);
        // The computer's time is injected, so each difference is fixed by the case and not by when
        // the test runs.
        op.SetComputerClock([&] { return c.computer.toSecsSinceEpoch(); });
        EXPECT_EQ(op.GetCaption(), QStringLiteral("Корректировка даты/времени"));
        COperationFrame frame;
        EXPECT_EQ(frame.Exec(op), c.expected) << c.what;
        EXPECT_EQ(frame.GetLastErrorText(), QString::fromUtf8(c.error)) << c.what;
        EXPECT_EQ(op.GetClockWritten(), c.written) << c.what;
        const auto now = s.sim.DeviceTime(1);
        ASSERT_TRUE(now.has_value());
        // An exact comparison works only because the simulator clock barely moves. It must equal
        // the computer's time if written, or else the untouched start.
        EXPECT_EQ(static_cast<int64_t>(*now), (c.written ? c.computer : c.device).toSecsSinceEpoch()) << c.what;
    }
}

// The device clock starts in 2030, far from both times used here, so a write of either is
// unmistakable. DeviceTime takes the same second number (9) as the task.
TEST(DeviceOps, FullClockSettingWritesTheTimeOfWriting)
{
    dkssim::SSimConfig config;
    config.devices.push_back(SimOnTcp::Device(4, 9, "CLK004"));
    config.clockStart = static_cast<std::time_t>(QDateTime(QDate(2030, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
    config.clockSpeed = 0.001;
    SimOnTcp s(config);
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(4, 9, QStringLiteral("CLK004"));

    const int64_t shown = QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0)).toSecsSinceEpoch();
    // Thirty-seven seconds after the shown time, so the two runs below give distinguishable device
    // times.
    const int64_t atWriting = shown + 37;
    CServOp op(task, CServOp::OP_TIME_SET);
    EXPECT_EQ(op.GetCaption(), QStringLiteral("Установка даты/времени"));
    op.SetComputerClock([&] { return atWriting; });
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK);
    // Without SetTimeToSet, the operation writes what the computer clock gives at the moment of
    // writing.
    EXPECT_EQ(static_cast<int64_t>(*s.sim.DeviceTime(9)), atWriting);

    CServOp own(task, CServOp::OP_TIME_SET);
    own.SetTimeToSet(shown, true);
    own.SetComputerClock([&] { return atWriting; });
    COperationFrame frame2;
    ASSERT_EQ(frame2.Exec(own), OP_RESULT_OK);
    // With an explicit time set, that time is written and the computer clock is not used.
    EXPECT_EQ(static_cast<int64_t>(*s.sim.DeviceTime(9)), shown);
}

// The stroke is sent in tenths: 12.3 becomes 123 and -100 becomes -1000, while -150 is held at
// -1000. systemB picks the system letter the simulator records.
TEST(DeviceOps, ValveCommands)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    struct
    {
        int model;
        double stroke;
        bool systemB;
        char system;
        int value;
    } cases[] = {{1, -150.0, false, 'A', -1000}, {1, 12.3, false, 'A', 123}, {7, -100.0, true, 'B', -1000}};
    for (const auto& c : cases) {
        const CParamTaskIO task = s.Task(c.model, c.model, Ser(c.model));
        CServOp op(task, CServOp::OP_MOVE_FLAP);
        EXPECT_EQ(op.GetCaption(), QStringLiteral("Управление передвижением клапана"));
        op.SetFlapMove(c.stroke, c.systemB);
        COperationFrame frame;
        ASSERT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
        const auto cmd = s.sim.LastValveCommand(c.model);
        ASSERT_TRUE(cmd.has_value());
        EXPECT_EQ(cmd->system, c.system);
        EXPECT_EQ(cmd->value, c.value);
    }
}

// Current-data replies are delayed by 60000, and the task is built with 60000 as its last
// argument. The operation would otherwise sit waiting, so an immediate OP_RESULT_CANCEL shows that
// the cancel cuts the wait short.
TEST(DeviceOps, CancelWhileAnAnswerIsAwaitedEndsAtOnce)
{
    dkssim::SSimConfig config = AllModels();
    dkssim::SFault slow;
    slow.request = dkssim::EReqKind::CurData;
    slow.type = dkssim::EFaultType::Delay;
    slow.value = 60000;
    config.faults.push_back(slow);
    SimOnTcp s(config);
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(1, 1, Ser(1), 60000);
    CReadCurValOp op(task);
    CRecordingSink sink;
    COperationFrame frame(&sink);
    // Cancel once the current values request is out (the third request).
    std::thread watcher([&] {
        if (WaitFor([&] { return s.sim.RequestCount() >= 3; }))
            frame.RequestCancel();
    });
    EXPECT_EQ(frame.Exec(op), OP_RESULT_CANCEL);
    watcher.join();
    // For a cancel, ShowOpResult returns false and puts exactly one message into the sink.
    EXPECT_FALSE(ShowOpResult(frame.GetLastErrorText(), &sink, frame.GetResultCode()));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Прервано пользователем !"));
}

// A step that keeps going after Cancel for longer than the cancel wait: the busy message
// comes, and the operation then ends normally with what it read.
class CStubbornReadOp : public CReadCurValOp
{
public:
    using CReadCurValOp::CReadCurValOp;

protected:
    // Runs on the worker: it requests the cancel itself, waits until the frame reports it is no
    // longer running, and then polls PassGate until the worker is let through. It then does the
    // normal read, so the refused cancel ends in a full record.
    bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) override
    {
        frame.RequestCancel();
        EXPECT_TRUE(WaitFor([&] { return !frame.IsRunning(); }));
        EXPECT_TRUE(WaitFor([&] { return frame.PassGate(); }));
        return CReadCurValOp::DoOwnSteps(frame, dev);
    }
};

TEST(DeviceOps, RefusedCancelLetsTheOperationFinish)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(5, 5, Ser(5));
    CStubbornReadOp op(task);
    CRecordingSink sink;
    COperationFrame frame(&sink);
    // The message stays "on screen" until the worker is held at its next check point.
    sink.onShow = [&] { EXPECT_TRUE(WaitFor([&] { return frame.GetGateWaiters() > 0; })); };
    // The step holds the worker far longer than a quick return, so the 1000 ms cancel wait runs
    // out and the busy message is shown.
    frame.SetCancelWait(std::chrono::milliseconds(1000));
    EXPECT_EQ(frame.Exec(op), OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    // A full model-5 record (76 bytes) shows that the read went on normally after the refused
    // cancel.
    EXPECT_EQ(op.GetRecord().size(), 76);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, FormatBusyMessage(1));
}

// A step that does not look at the running flag (a long store, a call that cannot be
// interrupted) and outlasts the cancel wait; its next exchange comes while the busy message
// is up.
class CSlowStepReadOp : public CReadCurValOp
{
public:
    // The two flags are owned by the test. m_inStep tells the user thread that the step has begun,
    // and m_stepDone is set from the sink when the busy message appears.
    CSlowStepReadOp(const CParamTaskIO& task, std::atomic<bool>& inStep, std::atomic<bool>& stepDone)
        : CReadCurValOp(task), m_inStep(inStep), m_stepDone(stepDone)
    {
    }

protected:
    // Blocks without looking at the running flag until the test releases it, so the cancel cannot
    // take effect inside this step.
    bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) override
    {
        m_inStep = true;
        EXPECT_TRUE(WaitFor([&] { return m_stepDone.load(); }));
        return CReadCurValOp::DoOwnSteps(frame, dev);
    }

private:
    std::atomic<bool>& m_inStep;
    std::atomic<bool>& m_stepDone;
};

// Order of events: the user thread cancels once the step starts. After 200 ms the busy message is
// shown, and its handler releases the step. The worker must then park at the gate before its next
// exchange, and only after the handler returns does the read go on.
TEST(DeviceOps, RefusedCancelHoldsTheNextExchangeUntilAnsweredAndTheReadCompletes)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(5, 5, Ser(5));
    std::atomic<bool> inStep{false};
    std::atomic<bool> stepDone{false};
    CSlowStepReadOp op(task, inStep, stepDone);
    CRecordingSink sink;
    COperationFrame frame(&sink);
    frame.SetCancelWait(std::chrono::milliseconds(200));
    unsigned requestsWhileShown = 0;
    bool heldWhileShown = false;
    sink.onShow = [&] {
        // The step ends now; the worker must wait at its next exchange for the user's answer.
        const unsigned before = s.sim.RequestCount();
        stepDone = true;
        heldWhileShown = WaitFor([&] { return frame.GetGateWaiters() > 0; });
        requestsWhileShown = s.sim.RequestCount() - before;
    };
    std::thread user([&] {
        if (WaitFor([&] { return inStep.load(); }))
            frame.RequestCancel();
    });
    const int code = frame.Exec(op);
    user.join();
    EXPECT_EQ(code, OP_RESULT_OK) << frame.GetLastErrorText().toStdString();
    EXPECT_TRUE(heldWhileShown);
    EXPECT_EQ(requestsWhileShown, 0u) << "nothing is sent before the user has answered";
    EXPECT_EQ(op.GetRecord().size(), 76);
    const auto simTime = s.sim.DeviceTime(5);
    ASSERT_TRUE(simTime.has_value());
    EXPECT_LE(std::llabs(op.GetDeviceTime() - static_cast<int64_t>(*simTime)), 2);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, FormatBusyMessage(0));
}

// The first network points at a closed port, and the second at the simulator with one matching
// device and one wrong serial. Device 1 has a fixed "err_faul" value, which its result reports as
// its state.
TEST(DeviceOps, StatusCheckOverTwoNetworksOneUnreachable)
{
    dkssim::SSimConfig config;
    auto d1 = SimOnTcp::Device(1, 1, "ST0001");
    d1.fixed["err_faul"] = 0x0101;
    config.devices.push_back(d1);
    config.devices.push_back(SimOnTcp::Device(2, 2, "ST0002"));
    SimOnTcp s(config);
    ASSERT_TRUE(s.started);

    // A port nobody listens on: bind one, note it, let it go.
    uint16_t deadPort = 0;
    {
        // A throwaway simulator takes a port and releases it on leaving the scope, giving a local
        // port with no listener.
        dkssim::SSimConfig other;
        other.devices.push_back(SimOnTcp::Device(1, 1, "XX0001"));
        SimOnTcp gone(other);
        deadPort = gone.sim.TcpPort();
    }

    CArrayEx<_PARAM_IO_OBJ> objs(1);
    objs[0].id_obj_ctrl = 1;
    objs[0].name = QStringLiteral("Объект");
    _PARAM_IO_NET_DEVICE_GROUP dead;
    dead.net.id_net_dev = 10;
    dead.net.name = QStringLiteral("Недоступная сеть");
    dead.net.type_connect = CONNECT_TCPIP;
    dead.net.tcpip.ip = QStringLiteral("127.0.0.1");
    dead.net.tcpip.port = deadPort;
    dead.net.tcpip.del_open = 2000;
    // The last field is the key that the device results are looked up by (100, 101, 102).
    dead.devices.push_back({1, 1, QStringLiteral("ST0001"), 100});
    // Copied from dead, so the live network shares the address and type and differs only in id,
    // name, port and devices.
    _PARAM_IO_NET_DEVICE_GROUP live = dead;
    live.net.id_net_dev = 11;
    live.net.name = QStringLiteral("Рабочая сеть");
    live.net.tcpip.port = s.sim.TcpPort();
    live.devices = {{1, 1, QStringLiteral("ST0001"), 101}, {2, 2, QStringLiteral("WRONG2"), 102}};
    objs[0].networks = {dead, live};

    CCheckStatDevOp op(objs);
    op.SetEndPause(0);
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK);
    const auto& nets = op.GetNetResults();
    ASSERT_EQ(nets.size(), 2u);
    EXPECT_EQ(nets.at(10).opened, 0);
    EXPECT_FALSE(nets.at(10).error.isEmpty());
    EXPECT_EQ(nets.at(11).opened, 1);
    const auto& devs = op.GetDevResults();
    ASSERT_EQ(devs.size(), 3u);
    EXPECT_EQ(devs.at(100).answered, 0);
    // A device on the unreachable network still gets its model's type text, and it carries no
    // error of its own.
    EXPECT_EQ(devs.at(100).dev_text, QStringLiteral("RZK-04M-03"));
    EXPECT_TRUE(devs.at(100).error.isEmpty());
    EXPECT_EQ(devs.at(101).answered, 1);
    EXPECT_EQ(devs.at(101).state, 0x0101);
    EXPECT_EQ(devs.at(101).dev_text, QString::fromStdString(dkssim::ModelIdText(1)).trimmed());
    // The serial WRONG2 does not match the simulator's ST0002, so the device counts as not
    // answered and gets an error.
    EXPECT_EQ(devs.at(102).answered, 0);
    EXPECT_FALSE(devs.at(102).error.isEmpty());
    // Progress moves once per device, including the one on the network that did not open: 3.
    EXPECT_EQ(frame.GetProgressPos(), 3);

    const QStringList lines = BuildStatusReportLines(objs, nets, devs);
    const QString report = lines.join(u'\n');
    EXPECT_TRUE(lines[2].contains(QStringLiteral("│ Не доступна     │")));
    EXPECT_TRUE(report.contains(QStringLiteral("│ Доступна        │")));
    EXPECT_TRUE(report.contains(QStringLiteral("│  0x0101│ Отказ критическая неисправность")));
}

// A network of no known connection kind: its error, no device results, no progress.
TEST(DeviceOps, StatusCheckOfANetworkWithoutAKnownConnection)
{
    // Connection kind 0 is refused before any channel is asked for, unlike kind 7 in
    // UnknownConnectionKindOpensNothing, which does reach the factory.
    CArrayEx<_PARAM_IO_OBJ> objs(1);
    objs[0].name = QStringLiteral("Объект");
    _PARAM_IO_NET_DEVICE_GROUP group;
    group.net.id_net_dev = 7;
    group.net.name = QStringLiteral("Сеть без канала");
    group.net.type_connect = 0;
    group.devices = {{1, 1, QStringLiteral("ST0001"), 70}, {2, 3, QStringLiteral("ST0002"), 71}};
    objs[0].networks = {group};

    CCheckStatDevOp op(objs);
    op.SetEndPause(0);
    int factoryCalls = 0;
    op.SetChannelFactory([&](int kind, COperationContext* ctx, std::atomic<int>* running) {
        ++factoryCalls;
        return CreateChannelIO(kind, ctx, running);
    });
    COperationFrame frame;
    ASSERT_EQ(frame.Exec(op), OP_RESULT_OK);
    EXPECT_EQ(factoryCalls, 0);
    ASSERT_EQ(op.GetNetResults().size(), 1u);
    EXPECT_EQ(op.GetNetResults().at(7).opened, 0);
    EXPECT_EQ(op.GetNetResults().at(7).error, QStringLiteral("Задан неизвестный канал соединения с прибором."));
    EXPECT_TRUE(op.GetDevResults().empty());
    // No device was attempted, so progress stays at 0.
    EXPECT_EQ(frame.GetProgressPos(), 0);

    // Its devices stand in the report as dividers only; the 46 characters of the text take
    // two rows of the description column.
    const QStringList lines = BuildStatusReportLines(objs, op.GetNetResults(), op.GetDevResults());
    ASSERT_EQ(lines.size(), 9);
    // The break falls at a word boundary: "Задан неизвестный канал соединения с" (36 characters)
    // and "прибором." (9), each padded to the 45-wide column.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("│ Не доступна     │ ")
                                  + QStringLiteral("Задан неизвестный канал соединения с").leftJustified(45)
                                  + QStringLiteral(" │")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("│ ") + QStringLiteral("прибором.").leftJustified(45)
                                  + QStringLiteral(" │")));
    EXPECT_TRUE(lines[5].contains(QStringLiteral("Прибор")));
    // The device dividers equal the network divider except at positions 35 and 53, where they
    // carry crosses.
    QString deviceDivider = lines[4];
    deviceDivider[35] = u'┼';
    deviceDivider[53] = u'┼';
    for (int i : {6, 7})
        EXPECT_EQ(lines[i], deviceDivider) << i;
    EXPECT_EQ(lines[8].at(0), u'└');
}

// Writes stop at the first failure; then nothing at all is read back.
TEST(DeviceOps, AFailedWriteStopsTheWritesAndReadsNothingBack)
{
    // The fault refuses one ParamWrite with exception value 4, skipping the first write, so the
    // second write of the writer fails.
    dkssim::SSimConfig config = AllModels();
    dkssim::SFault refuse;
    refuse.request = dkssim::EReqKind::ParamWrite;
    refuse.type = dkssim::EFaultType::Exception;
    refuse.value = 4;
    refuse.after = 1;  // the second write of the operation
    refuse.times = 1;
    config.faults.push_back(refuse);
    SimOnTcp s(config);
    ASSERT_TRUE(s.started);
    const CParamTaskIO task = s.Task(1, 1, Ser(1));
    CRdWrParamOp reader(task);
    COperationFrame f1;
    ASSERT_EQ(f1.Exec(reader), OP_RESULT_OK);

    SParamGroupSet toWrite = reader.GetGroups();
    // Every group of model 1 is marked, so several writes are due and there is a later one that
    // must not be sent.
    for (EParamGroup g : GetParamGroupsOfModel(1))
        toWrite.marks[g] = true;
    const unsigned requestsBefore = s.sim.RequestCount();
    CRdWrParamOp writer(task, toWrite);
    COperationFrame f2;
    EXPECT_EQ(f2.Exec(writer), OP_RESULT_FAILED);
    EXPECT_FALSE(f2.GetLastErrorText().isEmpty());
    // identification, serial number, the sensor write and the refused loop write
    EXPECT_EQ(s.sim.RequestCount() - requestsBefore, 4u);
}

// The sensor settings of every model go out in device order (models 2 to 7 by one register
// write of the operation itself) and come back as they were written.
TEST(DeviceOps, SensorSettingsOfEveryModelReadBackAsWritten)
{
    SimOnTcp s(AllModels());
    ASSERT_TRUE(s.started);
    // One model of each sensor layout: 1, 6 (32 single bytes and two words), 2, 3, 4, 5.
    for (int m : {1, 6, 2, 3, 4, 5}) {
        SCOPED_TRACE(m);
        const CParamTaskIO task = s.Task(m, m, Ser(m));
        CRdWrParamOp reader(task);
        COperationFrame f1;
        ASSERT_EQ(f1.Exec(reader), OP_RESULT_OK);
        const SParamGroupSet before = reader.GetGroups();

        // Model 1 keeps one setting in byte 1, model 6 the correction of T1 in byte 1; the
        // others have 16-bit fields from byte 16 on, whose byte order a write can get wrong.
        SParamGroupSet edited = before;
        QByteArray& sens = edited.groups[PARAM_GROUP_SENS];
        const int at = m == DEV_RZK04M_03 || m == DEV_RZK04P_03 ? 1 : 16;
        // Flipping the lowest bit always changes the byte, for example 0x10 becomes 0x11, so
        // BuildParamWriteSet marks the sensor group.
        sens[at] = static_cast<char>(sens[at] ^ 0x01);
        const SParamGroupSet toWrite = BuildParamWriteSet(edited, before);
        ASSERT_TRUE(toWrite.marks[PARAM_GROUP_SENS]);

        // The write reads the group back from the device.
        CRdWrParamOp writer(task, toWrite);
        COperationFrame f2;
        ASSERT_EQ(f2.Exec(writer), OP_RESULT_OK) << f2.GetLastErrorText().toStdString();
        const QByteArray& back = writer.GetGroups().groups[PARAM_GROUP_SENS];
        // sens refers into edited and holds the flipped byte, so a match here with a mismatch
        // against before shows that the device kept exactly what was written.
        EXPECT_FALSE(ParamGroupDiffers(m, PARAM_GROUP_SENS, back, sens));
        EXPECT_TRUE(ParamGroupDiffers(m, PARAM_GROUP_SENS, back, before.groups[PARAM_GROUP_SENS]));
    }
}

}  // namespace
