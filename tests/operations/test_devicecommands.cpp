/*
 * Tests the device command helpers against a real SQLite file. BuildTask fills a task from a
 * stored device and its network. StoreCurVal, StoreArchBlock and StoreParamSet write readings to
 * per-model tables. GetStoredArchLast reads back the newest archive time. MergeWrittenGroups
 * combines parameter groups. The fixture builds one object, one TCP network and devices of models
 * 1, 2 and 5. Count then checks row totals through a separate read-only connection.
 */
#include "operations/devicecommands.h"
#include "operations/readresults.h"
#include "qstringprint.h"

#include "device/paramtaskio.h"
#include "device/rzkdataitem.h"
#include "device/rzktime.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A database file with one object, one TCP/IP network and one device per model 1, 2 and 5.
class DeviceCommandsDb : public testing::Test
{
protected:
    // AddDev takes serial, model and network address in that order, as
    // BuildTaskTakesDeviceNetworkAndConnection confirms for dev2 (model 2, address 6).
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("cmd.sqlite"));
        ASSERT_TRUE(db.OpenDB(path));
        CObjTreeStore store(db);
        const int obj = store.AddObj(QStringLiteral("Объект"), QString());
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть");
        net.cnt_rep = 3;
        net.modbus_mode = 0;
        net.type_connect = CONNECT_TCPIP;
        net.tcpip.ip = QStringLiteral("127.0.0.1");
        net.tcpip.port = 10123;
        idNet = store.AddNet(obj, net);
        dev1 = store.AddDev(idNet, QStringLiteral("SER001"), 1, 5);
        dev2 = store.AddDev(idNet, QStringLiteral("SER002"), 2, 6);
        dev5 = store.AddDev(idNet, QStringLiteral("SER005"), 5, 7);
    }

    // Returns -1 when the file cannot be opened or the query yields no row. sqlite3_finalize and
    // sqlite3_close both accept null, so the failure paths need no extra checks.
    long long Count(const char* sql)
    {
        sqlite3* raw = nullptr;
        long long n = -1;
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(raw);
        return n;
    }

    QTemporaryDir dir;
    QString path;
    CPrgSQLiteDBDKS db;
    int idNet = 0;
    int dev1 = 0;
    int dev2 = 0;
    int dev5 = 0;
};

// Id, model, address and serial come from the device. Repeats, framing and the TCP connection come
// from the network. An unknown id fails and leaves no connection parameters.
TEST_F(DeviceCommandsDb, BuildTaskTakesDeviceNetworkAndConnection)
{
    CParamTaskIO task;
    ASSERT_TRUE(BuildTask(db, dev2, task));
    EXPECT_EQ(task.id_dev, dev2);
    EXPECT_EQ(task.type_dev, 2);
    EXPECT_EQ(task.num_net, 6);
    EXPECT_EQ(task.ser_num, QStringLiteral("SER002"));
    EXPECT_EQ(task.cnt_rep, 3);
    EXPECT_EQ(task.modbus_mode, 0);
    ASSERT_TRUE(task.param);
    ASSERT_EQ(task.param->type_connect, CONNECT_TCPIP);
    EXPECT_EQ(static_cast<const CChannelParamTCPIP&>(*task.param).port, 10123);

    CParamTaskIO none;
    EXPECT_FALSE(BuildTask(db, 9999, none));
    EXPECT_FALSE(none.param);
}

TEST_F(DeviceCommandsDb, CurrentValuesGoToTheTableOfTheModel)
{
    const int64_t t = QDateTime(QDate(2026, 3, 10), QTime(10, 0, 0)).toSecsSinceEpoch();
    EXPECT_TRUE(StoreCurVal(db, 1, dev1, QByteArray(32, '\0'), t));
    EXPECT_TRUE(StoreCurVal(db, 2, dev2, QByteArray(64, '\0'), t));
    EXPECT_TRUE(StoreCurVal(db, 5, dev5, QByteArray(76, '\0'), t));
    EXPECT_TRUE(StoreCurVal(db, 5, dev5, QByteArray(76, '\0'), t + 1));
    // Model 0 has no table, so the call succeeds without storing. A 32-byte block for model 2 is
    // refused because model 2's rows are 64 bytes here. The totals are 1, 1 and 2, the last from
    // the two model-5 rows.
    EXPECT_TRUE(StoreCurVal(db, 0, dev5, QByteArray(76, '\0'), t + 2));   // unknown model: nothing to store
    EXPECT_FALSE(StoreCurVal(db, 2, dev2, QByteArray(32, '\0'), t + 3));  // wrong size: refused
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_cur_val"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk05_cur_val"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk_cur_val"), 2);
}

TEST_F(DeviceCommandsDb, ArchiveBlockAndItsSpan)
{
    EXPECT_FALSE(GetStoredArchLast(db, 2, dev2).has_value());
    QByteArray wire;
    for (int h : {12, 11, 10}) {
        // Each 34-byte slot starts with bytes 33 and 6, then a record packing time then date in
        // host byte order. Hours run 12, 11, 10, newest first.
        QByteArray slot(34, '\0');
        slot[0] = 33;
        slot[1] = 6;
        const _DATE_TIME_RZK stamp = _DATE_TIME_RZK::Pack(2026, 3, 10, h, 0, 0);
        auto* rec = reinterpret_cast<uint8_t*>(slot.data()) + 2;
        PutHostU16(rec, stamp.time);
        PutHostU16(rec + 2, stamp.date);
        wire += slot;
    }
    const SArchReadResult r = BuildArchReadResult(2, wire, 3);
    ASSERT_EQ(r.outcome, EArchReadOutcome::Block);
    StoreArchBlock(db, dev2, r.block);
    // Storing the same block twice still leaves 3 rows, and the newest stored time is the 12:00
    // slot.
    StoreArchBlock(db, dev2, r.block);
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk05_arch_h"), 3);
    const auto last = GetStoredArchLast(db, 2, dev2);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0)).toSecsSinceEpoch());
}

TEST_F(DeviceCommandsDb, ParameterSetsOfSingleLoopModelsOnly)
{
    SParamGroupSet one;
    one.type_dev = 1;
    for (EParamGroup g : GetParamGroupsOfModel(1))
        one.groups[g] = QByteArray(static_cast<int>(GetParamGroupSize(1, g)), '\0');
    const int64_t t = QDateTime(QDate(2026, 3, 10), QTime(10, 0, 0)).toSecsSinceEpoch();
    StoreParamSet(db, dev1, one, t);
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_param"), 1);
    // One complete model-1 set gives one parameter row and 28 week rows. Neither the model-2 set
    // nor the model-1 set with its week group emptied adds a row to t_rzk04_param.
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_param_week_val"), 28);

    SParamGroupSet two;
    two.type_dev = 2;
    for (EParamGroup g : GetParamGroupsOfModel(2))
        two.groups[g] = QByteArray(static_cast<int>(GetParamGroupSize(2, g)), '\0');
    StoreParamSet(db, dev2, two, t + 5);
    SParamGroupSet partial = one;
    partial.groups[PARAM_GROUP_WEEK].clear();
    StoreParamSet(db, dev1, partial, t + 6);
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_param"), 1);
}

TEST(DeviceCommands, WrittenGroupsReplaceTheOnesBefore)
{
    SParamGroupSet before;
    before.type_dev = 3;
    before.groups[PARAM_GROUP_SENS] = "s";
    before.groups[PARAM_GROUP_SYS_A] = "a";
    before.groups[PARAM_GROUP_SYS_B] = "b";
    SParamGroupSet back;
    back.type_dev = 3;
    back.groups[PARAM_GROUP_SYS_B] = "B";
    back.marks[PARAM_GROUP_SYS_B] = true;
    back.groups[PARAM_GROUP_SYS_A] = "not read back";
    // Only marked groups from back replace those in before. SYS_A in back is present but unmarked,
    // so it is ignored. The result carries no marks.
    const SParamGroupSet now = MergeWrittenGroups(before, back);
    EXPECT_EQ(now.groups[PARAM_GROUP_SENS], QByteArray("s"));
    EXPECT_EQ(now.groups[PARAM_GROUP_SYS_A], QByteArray("a"));
    EXPECT_EQ(now.groups[PARAM_GROUP_SYS_B], QByteArray("B"));
    EXPECT_FALSE(now.AnyMarked());
}

}  // namespace
