// Current values, hourly archive and parameter sets stored from device records.
#include "storagetestutil.h"

#include "device/rzkarchrec.h"
#include "device/rzkcurdata.h"
#include "device/rzkdataitem.h"
#include "device/rzkparam.h"
#include "storage/objtreestore.h"

#include <QTimeZone>

#include <ctime>

using namespace storage_test;

namespace {

// Fixture that, after the base setup, adds one object holding one named net with two devices, so
// every stored row has a device id to refer to. Tests read results back as joined text through Row
// and Count. The expected rows start with 1 for m_dev and 2 for m_dev2, so the tests rely on the
// tree handing out these ids in this order.
class DevDataTest : public CDatabaseTest
{
protected:
    // The base SetUp runs before any tree call. Later tests pass the model number as the third
    // AddDev argument, so m_dev is added as model 1 and m_dev2 as model 2.
    void SetUp() override
    {
        CDatabaseTest::SetUp();
        const int net = m_tree.AddNet(m_tree.AddObj(QStringLiteral("Объект"), QString()), NamedNet());
        m_net = net;
        m_dev = m_tree.AddDev(net, QStringLiteral("123456"), 1, 1);
        m_dev2 = m_tree.AddDev(net, QStringLiteral("123457"), 2, 2);
    }
    // ASSERT_TRUE inside a void helper returns from Exec only, not from the calling test. A failed
    // statement is reported with the library's error text, and the test then goes on.
    void Exec(const QByteArray& sql)
    {
        SQLite3::CSQLiteStatementExec exec(Conn());
        ASSERT_TRUE(exec.Exec(sql)) << exec.GetErrorText().toStdString();
    }
    // The columns of the only row a query returns, as text joined by '|'.
    QByteArray Row(const QByteArray& sql)
    {
        SQLite3::CSQLiteStatementQuery query(Conn());
        EXPECT_TRUE(query.Prepare(sql));
        EXPECT_TRUE(query.Step());
        QByteArrayList cells;
        for (int c = 0; c < query.GetColumnCount(); ++c)
            cells.push_back(query.GetText(c));
        // A second successful Step means the query matched more rows than the caller expected.
        EXPECT_FALSE(query.Step()) << "more than one row";
        return cells.join('|');
    }
    // Reads the single integer a count-style query returns.
    int64_t Count(const QByteArray& sql) { return ScalarInt(Conn(), sql.constData()); }

    // Only the name is filled in; every other field keeps its _PARAM_NET_DEV default.
    static _PARAM_NET_DEV NamedNet()
    {
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть");
        return net;
    }
    // An ISO text without an offset parses as local time, so stamps passed to the store and
    // compared with loaded values are local wall-clock times.
    static QDateTime At(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

    // Built on the same m_db the tests store into, so deleting a tree item acts on the rows those
    // tests saved.
    CObjTreeStore m_tree{m_db};
    int m_net = 0;
    int m_dev = 0;
    int m_dev2 = 0;
};

// An archive record of a kind with its hour and bytes 4..31 from a pattern.
CRZKDataItem ArchRecord(int kind, _DATE_TIME_RZK hour, uint8_t seed)
{
    // Bytes 0..1 hold the packed time and bytes 2..3 the packed date, in host order. For example,
    // with seed 1 byte 4 gets 1 + 28 = 29, and with seed 9 byte 31 gets (9 + 217) mod 256 = 226.
    uint8_t bytes[ARCH_REC_SIZE];
    PutHostU16(bytes, hour.time);
    PutHostU16(bytes + 2, hour.date);
    for (unsigned k = 4; k < ARCH_REC_SIZE; ++k)
        bytes[k] = static_cast<uint8_t>(seed + k * 7);
    CRZKDataItem item;
    // SetBlock returns 0 when it accepts the bytes. EXPECT lets the item be returned even on
    // failure, so a later save or comparison also fails.
    EXPECT_EQ(item.SetBlock(kind, bytes, sizeof(bytes)), 0);
    return item;
}

// Hour h goes to day 1 + h / 24 at hour h % 24. With hours = 30, the first record appended is h =
// 29, that is 2026-03-02 05:00, and the last is h = 0, that is 2026-03-01 00:00. All records share
// the seed, so they differ only in their time bytes.
CRZKDataItemArchBlock ArchBlock(int kind, int hours, uint8_t seed = 0)
{
    CRZKDataItemArchBlock block;
    for (int h = hours - 1; h >= 0; --h)  // newest first, as a device delivers them
        block.Append(ArchRecord(kind, _DATE_TIME_RZK::Pack(2026, 3, 1 + h / 24, h % 24, 0, 0), seed));
    return block;
}

} // namespace

// Models 1 and 6 use the _CUR_DATA_RZK04 layout. The row shows the column order: id_dev, the read
// stamp, sa, time_dev as a date, then the words. flgs 0xFFFF reads as 65535 and err_faul 0x8001 as
// 32769, while t_0..t_4 keep their sign. res1 (0xEE) has no column. time_dev {5, 17, 11, 15, 1,
// 45} reads as 2045-01-15 11:17:05, so its bytes run from seconds up to years after 2000.
TEST_F(DevDataTest, CurrentValuesOfModels1And6)
{
    _CUR_DATA_RZK04 rec;
    rec.sa = 2;
    rec.res1 = 0xEE;
    rec.time_dev = {5, 17, 11, 15, 1, 45};
    rec.flgs = 0xFFFF;
    rec.mod_a = 0x1234;
    rec.br_ev = 3;
    rec.err_faul = 0x8001;
    rec.outp_inp = 0x00F0;
    rec.v_bat = 3012;
    rec.t_o = 65000;
    rec.t_0 = -150;
    rec.t_1 = 2345;
    rec.t_2 = -1;
    rec.t_3 = 32767;
    rec.t_4 = -32768;
    ASSERT_TRUE(m_db.SaveCurValRZK04(m_dev, &rec, At("2026-12-13T01:02:03")));
    EXPECT_EQ(Row("SELECT * FROM t_rzk04_cur_val;"),
              QByteArray("1|2026-12-13 01:02:03|2|2045-01-15 11:17:05|65535|4660|3|32769|240|3012|65000"
                         "|-150|2345|-1|32767|-32768"));

    // Same second: replaced by the later reading; another second: a row of its own.
    rec.t_0 = 99;
    // The stamp is the same second as the first save, so this reading replaces the first row
    // rather than adding one.
    ASSERT_TRUE(m_db.SaveCurValRZK04(m_dev, &rec, At("2026-12-13T01:02:03")));
    ASSERT_TRUE(m_db.SaveCurValRZK04(m_dev, &rec, At("2026-12-13T01:02:04")));
    EXPECT_EQ(Row("SELECT count(*), min(t_0), max(t_0) FROM t_rzk04_cur_val;"), QByteArray("2|99|99"));
    // A null record counts as success and adds no row, as the unchanged count of 2 shows.
    EXPECT_TRUE(m_db.SaveCurValRZK04(m_dev, nullptr, At("2026-12-13T01:02:05"))) << "nothing to store";
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_cur_val;"), 2);
}

// Models 2, 3, 4 and 7 use the _CUR_DATA_RZK05 layout. res36 and res38 have no column. The 32-bit
// operating times read back as signed values: 0xFFFFFFFF as -1 and 0x80000000 as -2147483648. err
// 0xFFFE stays 65534. time_dev {59, 59, 23, 31, 12, 99} gives 2099-12-31 23:59:59.
TEST_F(DevDataTest, CurrentValuesOfModels2347)
{
    _CUR_DATA_RZK05 rec;
    rec.cfg = 0x21;
    rec.time_dev = {59, 59, 23, 31, 12, 99};
    rec.flgs = 1;
    rec.mod_a = 2;
    rec.mod_b = 3;
    rec.err = 0xFFFE;
    rec.t_cpu = -40;
    rec.v_bat = 2900;
    rec.t_a = -2500;
    rec.t_b = 7000;
    rec.t_1 = 1;
    rec.t_2 = 2;
    rec.t_3 = 3;
    rec.t_4 = 4;
    rec.t_5 = 5;
    rec.t_6 = -6;
    rec.res36 = 0xAAAA;
    rec.res38 = 0xBBBB;
    rec.d_i = 0x0F0F;
    rec.r_o = 0xF0F0;
    rec.pi_1 = -100;
    rec.pi_2 = 100;
    rec.op_tm_p1 = 0xFFFFFFFFu;
    rec.op_tm_p2 = 0x80000000u;
    rec.op_tm_p3 = 3600;
    rec.op_tm_p4 = 0x7FFFFFFFu;
    ASSERT_TRUE(m_db.SaveCurValRZK05(m_dev2, &rec, At("2026-01-02T03:04:05")));
    EXPECT_EQ(Row("SELECT * FROM t_rzk05_cur_val;"),
              QByteArray("2|2026-01-02 03:04:05|33|2099-12-31 23:59:59|1|2|3|65534|-40|2900|-2500|7000"
                         "|1|2|3|4|5|-6|3855|61680|-100|100|-1|-2147483648|3600|2147483647"));
}

// Model 5 has no per-field columns: the whole 76-byte record goes into one blob. type_dev reads
// back as 5 although m_dev was added as model 1, so the raw save sets the type itself.
TEST_F(DevDataTest, CurrentValuesOfModel5AreStoredWhole)
{
    _CUR_DATA_RZK1732 rec;
    for (unsigned k = 0; k < sizeof(rec); ++k)
        rec.SetU8(k, static_cast<uint8_t>(k * 3 + 1));
    ASSERT_TRUE(m_db.SaveCurValRaw(m_dev, &rec, At("2026-05-06T07:08:09")));
    SQLite3::CSQLiteStatementQuery query(Conn());
    ASSERT_TRUE(query.Prepare("SELECT id_dev, time_shtamp, type_dev, cur_val_raw FROM t_rzk_cur_val;"));
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.GetInt(0), m_dev);
    EXPECT_EQ(query.GetText(1), QByteArray("2026-05-06 07:08:09"));
    EXPECT_EQ(query.GetInt(2), 5);
    EXPECT_EQ(query.GetBlob(3), rec.ToHost());
    EXPECT_EQ(query.GetBytes(3), 76);
}

// For each model, a fresh device is added. The newer reading is saved first and the older one
// second, with an earlier stamp, so the load must pick the newest by stamp, not by insertion
// order. Bytes that no column keeps (byte 1, plus 36..39 for the 64-byte layout) come back as 0.
// Model 5 keeps every byte because it is stored whole.
TEST_F(DevDataTest, NewestCurrentValuesReadBackAsTheModelsBlock)
{
    const struct
    {
        int type;
        std::vector<int> unkept;  // bytes no column keeps: they read back as 0
    } cases[] = {{1, {1}}, {6, {1}}, {3, {1, 36, 37, 38, 39}}, {7, {1, 36, 37, 38, 39}}, {5, {}}};
    for (const auto& c : cases) {
        // Device numbers 900001, 900006 and so on keep the new devices apart from the fixture's
        // two.
        const int dev = m_tree.AddDev(m_net, QStringLiteral("90000%1").arg(c.type), uint8_t(c.type), uint8_t(10 + c.type));
        ASSERT_GT(dev, 0) << c.type;
        QByteArray record;
        QDateTime readTime;
        EXPECT_FALSE(m_db.LoadLastCurVal(c.type, dev, record, readTime)) << c.type << ": nothing stored";
        // The block size follows the model: 32, 64 or 76 bytes, as the routing test's table lists.
        const int size = static_cast<int>(GetCurDataSize(c.type));
        QByteArray older(size, '\0');
        QByteArray newer(size, '\0');
        for (int k = 0; k < size; ++k) {
            // Two-digit clock fields (bytes 2..7) keep their text form.
            older[k] = char(k * 3 + 1);
            newer[k] = char(k * 3 + 2);
        }
        ASSERT_TRUE(m_db.SaveCurVal(c.type, dev, newer, At("2026-12-13T10:00:01")));
        ASSERT_TRUE(m_db.SaveCurVal(c.type, dev, older, At("2026-12-13T10:00:00")));
        ASSERT_TRUE(m_db.LoadLastCurVal(c.type, dev, record, readTime)) << c.type;
        QByteArray expected = newer;
        for (const int offset : c.unkept)
            expected[offset] = '\0';
        EXPECT_EQ(record.toHex(' '), expected.toHex(' ')) << c.type;
        EXPECT_EQ(readTime, At("2026-12-13T10:00:01")) << c.type;
    }
    QByteArray record;
    QDateTime readTime;
    // Model numbers outside 1..7 find no table and report failure.
    EXPECT_FALSE(m_db.LoadLastCurVal(0, m_dev, record, readTime));
    EXPECT_FALSE(m_db.LoadLastCurVal(8, m_dev, record, readTime));
}

// Each model's block has to be exactly its size: one byte short is refused. Each case gets its own
// second, 00 to 06, so the count per stamp shows which table took the row.
TEST_F(DevDataTest, CurrentValuesGoToTheTableOfTheModel)
{
    const struct { int type; int size; const char* table; } cases[] = {
        {1, 32, "t_rzk04_cur_val"}, {6, 32, "t_rzk04_cur_val"}, {2, 64, "t_rzk05_cur_val"},
        {3, 64, "t_rzk05_cur_val"}, {4, 64, "t_rzk05_cur_val"}, {7, 64, "t_rzk05_cur_val"},
        {5, 76, "t_rzk_cur_val"},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The second is padded to two digits, giving stamps such as 2026-12-13T01:02:05.
        const QString stamp = QStringLiteral("2026-12-13T01:02:%1").arg(second++, 2, 10, QLatin1Char('0'));
        const QByteArray block(c.size, '\x01');
        EXPECT_FALSE(m_db.SaveCurVal(c.type, m_dev, block.left(c.size - 1), At(stamp.toLatin1().constData())));
        ASSERT_TRUE(m_db.SaveCurVal(c.type, m_dev, block, At(stamp.toLatin1().constData())));
        // The stored text uses a space where the ISO form has 'T', so the stamp is rewritten
        // before it goes into the query.
        EXPECT_EQ(Count("SELECT count(*) FROM " + QByteArray(c.table) + " WHERE time_shtamp = '"
                        + QString(stamp).replace(QLatin1Char('T'), QLatin1Char(' ')).toLatin1() + "';"),
                  1);
    }
    // The counts are packed as digits: 2 rows for models 1 and 6, 4 for models 2, 3, 4 and 7, and
    // 1 for model 5 give 2*100 + 4*10 + 1 = 241. This also shows that the short blocks stored
    // nothing.
    EXPECT_EQ(Count("SELECT (SELECT count(*) FROM t_rzk04_cur_val) * 100 + (SELECT count(*) FROM t_rzk05_cur_val) * 10"
                    " + (SELECT count(*) FROM t_rzk_cur_val);"),
              241);
    EXPECT_FALSE(m_db.SaveCurVal(0, m_dev, QByteArray(32, '\0'), At("2026-12-13T02:00:00")));
    EXPECT_FALSE(m_db.SaveCurVal(8, m_dev, QByteArray(64, '\0'), At("2026-12-13T02:00:00")));
}

// An id 1000 above m_dev names no device. Both the current-value save and the archive save fail,
// and neither table keeps a row.
TEST_F(DevDataTest, StoreForAMissingDeviceReportsFailure)
{
    _CUR_DATA_RZK04 rec;
    EXPECT_FALSE(m_db.SaveCurValRZK04(m_dev + 1000, &rec, At("2026-12-13T01:02:03")));
    const CRZKDataItemArchBlock block = ArchBlock(BLOCK_ARCH_RZK04, 2);
    EXPECT_FALSE(m_db.SaveArchH(m_dev + 1000, &block));
    EXPECT_EQ(Count("SELECT (SELECT count(*) FROM t_rzk04_cur_val) + (SELECT count(*) FROM t_rzk04_arch_h);"), 0);
}

// The packed stamp carries 42 seconds, but the stored hour reads 11:17:00, so seconds are not
// kept. The byte fields read unsigned: ev 0xFE as 254, tk_tcp 0x21 as 33 and mc_mp 0x12 as 18. crc
// is the last column.
TEST_F(DevDataTest, ArchiveRecordOfKind3)
{
    _ARCH_REC_RZK04 rec;
    rec.time_shtamp = _DATE_TIME_RZK::Pack(2045, 1, 15, 11, 17, 42);
    rec.t_0 = -1234;
    rec.t_1 = 1;
    rec.t_2 = 2;
    rec.t_3 = 3;
    rec.t_4 = 32000;
    rec.ev = 0xFE;
    rec.er = 7;
    rec.wrk_k1 = 60;
    rec.wrk_k2 = 65535;
    rec.wrk_h1 = 10;
    rec.wrk_h2 = 20;
    rec.dmax_t1t0 = -300;
    rec.sigma_t1t0 = 300;
    rec.tk_tcp = 0x21;
    rec.mc_mp = 0x12;
    rec.i_o = 0xF0;
    rec.crc = 0;
    CRZKDataItem item;
    ASSERT_EQ(item.SetBlock(BLOCK_ARCH_RZK04, rec.Bytes(), sizeof(rec)), 0);
    CRZKDataItemArchBlock block;
    block.Append(item);
    ASSERT_TRUE(m_db.SaveArchH(m_dev, &block));
    EXPECT_EQ(Row("SELECT * FROM t_rzk04_arch_h;"),
              QByteArray("1|2045-01-15 11:17:00|-1234|1|2|3|32000|254|7|60|65535|10|20|-300|300|33|18|240|0"));
}

// The same record bytes are saved under two kinds. Only BLOCK_ARCH_RZK05S reads the eight
// temperatures and t_cpu as signed bytes: 246 gives -10, 200 gives -56 and 253 gives -3. pi_1,
// pi_2 and cfg stay unsigned under both kinds.
TEST_F(DevDataTest, ByteTemperaturesAreSignedOnlyInTheKindOfModel2)
{
    const struct { int kind; const char* expected; } cases[] = {
        {BLOCK_ARCH_RZK05S, "-10|-128|127|0|1|-1|-56|100|200|201|202|-3"},
        {BLOCK_ARCH_RZK05, "246|128|127|0|1|255|200|100|200|201|202|253"},
    };
    int dev = m_dev;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        _ARCH_REC_RZK05 rec;
        rec.time_shtamp = _DATE_TIME_RZK::Pack(2026, 2, 28, 23, 0, 0);
        const uint8_t temps[] = {246, 128, 127, 0, 1, 255, 200, 100};
        // Writes eight bytes starting at t_a, so it relies on t_a..t_6 lying next to each other in
        // the record.
        std::copy(std::begin(temps), std::end(temps), &rec.t_a);
        rec.pi_1 = 200;
        rec.pi_2 = 201;
        rec.cfg = 202;
        rec.t_cpu = 253;
        rec.tm_h1 = 1000;
        rec.mod_b = 0xABCD;
        rec.flgs = 9;
        CRZKDataItem item;
        ASSERT_EQ(item.SetBlock(c.kind, rec.Bytes(), sizeof(rec)), 0);
        CRZKDataItemArchBlock block;
        block.Append(item);
        ASSERT_TRUE(m_db.SaveArchH(dev, &block));
        EXPECT_EQ(Row(QStringLiteral("SELECT t_a, t_b, t_1, t_2, t_3, t_4, t_5, t_6, pi_1, pi_2, cfg, t_cpu "
                                     "FROM t_rzk05_arch_h WHERE id_dev=%1;").arg(dev).toUtf8()),
                  QByteArray(c.expected));
        // Fields left unset read back as 0, so the record's unset fields are zero. mod_b 0xABCD
        // reads as 43981.
        EXPECT_EQ(Row(QStringLiteral("SELECT time_shtamp, tm_h1, tm_h2, mod_a, mod_b, d_i, r_o, flgs, crc "
                                     "FROM t_rzk05_arch_h WHERE id_dev=%1;").arg(dev).toUtf8()),
                  QByteArray("2026-02-28 23:00:00|1000|0|0|43981|0|0|9|0"));
        // The second kind goes to the other device, so each WHERE id_dev matches a single row.
        dev = m_dev2;
    }
}

// The first block covers hours 00..02 with seed 1. The second covers 00..04 with seed 9, so it
// overlaps three stored hours with other bytes. Only hours 03 and 04 are added, and t_0 of the
// first three is unchanged.
TEST_F(DevDataTest, StoredHoursAreNeverReplaced)
{
    const CRZKDataItemArchBlock first = ArchBlock(BLOCK_ARCH_RZK04, 3, 1);
    ASSERT_TRUE(m_db.SaveArchH(m_dev, &first));
    const QByteArray before = Row("SELECT group_concat(t_0) FROM t_rzk04_arch_h;");
    // A later reading overlapping the stored hours with other values adds only the new hours.
    const CRZKDataItemArchBlock second = ArchBlock(BLOCK_ARCH_RZK04, 5, 9);
    ASSERT_TRUE(m_db.SaveArchH(m_dev, &second));
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_arch_h;"), 5);
    EXPECT_EQ(Row("SELECT group_concat(t_0) FROM t_rzk04_arch_h WHERE time_shtamp <= '2026-03-01 02:00:00';"),
              before);

    // Both an empty block and a null pointer count as success.
    CRZKDataItemArchBlock empty;
    EXPECT_TRUE(m_db.SaveArchH(m_dev, &empty));
    EXPECT_TRUE(m_db.SaveArchH(m_dev, nullptr));
}

// The trigger refuses hour 00:00, which is h = 0. ArchBlock appends that hour last, so the refusal
// comes after two accepted inserts. The zero count shows the whole block is undone. Once the
// trigger is dropped, the same block stores all three rows.
TEST_F(DevDataTest, AFailingRecordLeavesNoPartOfItsBlock)
{
    // The third record of the block is refused by the file; the two before it must not stay.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_rzk05_arch_h WHEN NEW.time_shtamp = '2026-03-01 00:00:00' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const CRZKDataItemArchBlock block = ArchBlock(BLOCK_ARCH_RZK05, 3);
    EXPECT_FALSE(m_db.SaveArchH(m_dev2, &block));
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk05_arch_h;"), 0);
    Exec("DROP TRIGGER refuse;");
    EXPECT_TRUE(m_db.SaveArchH(m_dev2, &block));
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk05_arch_h;"), 3);
}

namespace {

// The three parameter records that SaveParamSet and LoadLastParamSet take together.
struct SParamSet
{
    _CONT_RZK04 cont;
    _PUMP_RZK04 pump;
    _WEEK_RZK04 week;
};

// The seed changes cont.moc and every weekly hour, so two sets can be told apart. Point (nd, np,
// nl) gets hour nd*3 + np + seed and minute nl*30 + np. With seed 0, point (5, 1, 1) gets 16:31.
// res0 (0xEE) has no column, and the crc values 0xFFFFFFFE and 0x80000000 read back as -2 and
// -2147483648.
SParamSet MakeParamSet(uint8_t seed)
{
    SParamSet set;
    set.cont.res0 = 0xEE;
    set.cont.sa = 1;
    set.cont.moc = seed;
    set.cont.ctrl_coef = 55;
    set.cont.poll_rate = 100;
    set.cont.full_move = 1200;
    set.cont.min_imp = 5;
    set.cont.sens_water = 1;
    set.cont.t_norm = 2000;
    set.cont.t_low = -500;
    set.cont.t_em_low = 1;
    set.cont.t_em_up = 2;
    set.cont.t_lim_low = 3;
    set.cont.t_lim_up = 4;
    set.cont.p1_m25 = 9500;
    set.cont.p8_p10 = -1;
    set.cont.p1_m25_l = 7000;
    set.cont.p8_p10_l = -32768;
    set.cont.time_dev = _DATE_TIME_RZK::Pack(2026, 12, 1, 8, 30, 14);
    set.cont.crc = 0xFFFFFFFEu;
    set.pump.tcp = 2;
    set.pump.moc = 1;
    set.pump.dry = 0;
    set.pump.pmp_er = 3;
    set.pump.mod_avr = 4;
    set.pump.pump_del = 600;
    set.pump.pump_lim = 65535;
    set.pump.rest = 7;
    set.pump.time_dev = _DATE_TIME_RZK::Pack(2026, 12, 1, 8, 31, 0);
    set.pump.crc = 12345;
    // 7 days × 2 np × 2 nl gives the 28 weekly points stored per set.
    for (unsigned nd = 0; nd < 7; ++nd)
        for (unsigned np = 0; np < 2; ++np)
            for (unsigned nl = 0; nl < 2; ++nl)
                set.week.Point(nd, np, nl) = {static_cast<uint8_t>(nd * 3 + np + seed),
                                              static_cast<uint8_t>(nl * 30 + np)};
    set.week.time_dev = _DATE_TIME_RZK::Pack(2026, 12, 1, 8, 32, 58);
    set.week.crc = 0x80000000u;
    return set;
}

} // namespace

// One save spreads the set over the header table, one table each for cont, pump and week, and 28
// point rows.
TEST_F(DevDataTest, ParameterSetWithItsWeeklyProgram)
{
    const SParamSet set = MakeParamSet(0);
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &set.cont, &set.pump, &set.week, At("2026-12-01T09:00:00")));
    EXPECT_EQ(Row("SELECT id_dev, time_shtamp FROM t_rzk04_param;"), QByteArray("1|2026-12-01 09:00:00"));
    EXPECT_EQ(Row("SELECT sa, moc, ctrl_coef, poll_rate, full_move, min_imp, sens_water, t_norm, t_low, t_em_low, "
                  "t_em_up, t_lim_low, t_lim_up, p1_m25, p8_p10, p1_m25_l, p8_p10_l, time_dev, crc "
                  "FROM t_rzk04_param_cont;"),
              QByteArray("1|0|55|100|1200|5|1|2000|-500|1|2|3|4|9500|-1|7000|-32768|2026-12-01 08:30:14|-2"));
    EXPECT_EQ(Row("SELECT tcp, moc, dry, pmp_er, mod_avr, pump_del, pump_lim, rest, time_dev, crc "
                  "FROM t_rzk04_param_pump;"),
              QByteArray("2|1|0|3|4|600|65535|7|2026-12-01 08:31:00|12345"));
    EXPECT_EQ(Row("SELECT time_dev, crc FROM t_rzk04_param_week;"),
              QByteArray("2026-12-01 08:32:58|-2147483648"));
    EXPECT_EQ(Row("SELECT count(*), count(DISTINCT nd || np || nl), min(nd), max(nd), min(np), max(np), "
                  "min(nl), max(nl) FROM t_rzk04_param_week_val;"),
              QByteArray("28|28|0|6|0|1|0|1"));
    EXPECT_EQ(Row("SELECT h, m FROM t_rzk04_param_week_val WHERE nd=5 AND np=1 AND nl=1;"), QByteArray("16|31"));
    EXPECT_EQ(Row("SELECT h, m FROM t_rzk04_param_week_val WHERE nd=0 AND np=0 AND nl=0;"), QByteArray("0|0"));
}

// A second save in the same second replaces the header and all dependent rows, so there is still
// one set with 28 points, now with b's moc of 1. A new second adds a set, giving 56 points. A null
// pump record counts as success but stores nothing.
TEST_F(DevDataTest, ParameterSetOfTheSameSecondReplacesTheEarlierOne)
{
    const SParamSet a = MakeParamSet(0);
    const SParamSet b = MakeParamSet(1);
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &a.cont, &a.pump, &a.week, At("2026-12-01T09:00:00")));
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &b.cont, &b.pump, &b.week, At("2026-12-01T09:00:00")));
    EXPECT_EQ(Row("SELECT (SELECT count(*) FROM t_rzk04_param), (SELECT count(*) FROM t_rzk04_param_cont), "
                  "(SELECT count(*) FROM t_rzk04_param_pump), (SELECT count(*) FROM t_rzk04_param_week), "
                  "(SELECT count(*) FROM t_rzk04_param_week_val), (SELECT moc FROM t_rzk04_param_cont);"),
              QByteArray("1|1|1|1|28|1"));
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &a.cont, &a.pump, &a.week, At("2026-12-01T09:00:01")));
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_param_week_val;"), 56);
    EXPECT_TRUE(m_db.SaveParamSet(m_dev, &a.cont, nullptr, &a.week, At("2026-12-01T09:00:02")));
    EXPECT_EQ(Count("SELECT count(*) FROM t_rzk04_param;"), 2) << "an incomplete set is not stored";
}

// The newer set is saved first with the later stamp, so the load must choose by stamp. The loaded
// records are compared byte for byte after ToHost.
TEST_F(DevDataTest, NewestParameterSetReadsBackWithItsWeeklyProgram)
{
    _CONT_RZK04 cont;
    _PUMP_RZK04 pump;
    _WEEK_RZK04 week;
    QDateTime readTime;
    EXPECT_FALSE(m_db.LoadLastParamSet(m_dev, cont, pump, week, readTime)) << "nothing stored";
    const SParamSet older = MakeParamSet(0);
    const SParamSet newer = MakeParamSet(1);
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &newer.cont, &newer.pump, &newer.week, At("2026-12-01T09:00:01")));
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &older.cont, &older.pump, &older.week, At("2026-12-01T09:00:00")));
    ASSERT_TRUE(m_db.LoadLastParamSet(m_dev, cont, pump, week, readTime));
    EXPECT_EQ(readTime, At("2026-12-01T09:00:01"));
    // The reserved bytes have no column: they read back as 0, every named field as stored.
    _CONT_RZK04 expectedCont = newer.cont;
    expectedCont.res0 = 0;
    EXPECT_EQ(cont.ToHost().toHex(' '), expectedCont.ToHost().toHex(' '));
    EXPECT_EQ(pump.ToHost().toHex(' '), newer.pump.ToHost().toHex(' '));
    EXPECT_EQ(week.ToHost().toHex(' '), newer.week.ToHost().toHex(' '));
}

// The trigger refuses the last weekly point, (6, 1, 1). Saving b in the same second therefore
// fails after replacing set a and inserting b's earlier points. The checks show set a back whole
// (moc 0, 28 points), so the removal and the inserts succeed or fail together.
TEST_F(DevDataTest, AFailingWeeklyPointLeavesTheEarlierSetInPlace)
{
    const SParamSet a = MakeParamSet(0);
    ASSERT_TRUE(m_db.SaveParamSet(m_dev, &a.cont, &a.pump, &a.week, At("2026-12-01T09:00:00")));
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_rzk04_param_week_val WHEN NEW.nd = 6 AND NEW.np = 1 "
         "AND NEW.nl = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const SParamSet b = MakeParamSet(1);
    EXPECT_FALSE(m_db.SaveParamSet(m_dev, &b.cont, &b.pump, &b.week, At("2026-12-01T09:00:00")));
    // The replaced set is back whole, none of the new one stayed.
    EXPECT_EQ(Row("SELECT (SELECT count(*) FROM t_rzk04_param), (SELECT moc FROM t_rzk04_param_cont), "
                  "(SELECT count(*) FROM t_rzk04_param_pump), (SELECT count(*) FROM t_rzk04_param_week), "
                  "(SELECT count(*) FROM t_rzk04_param_week_val);"),
              QByteArray("1|0|1|1|28"));
}

// The local zone of the process for one test; hours are stored as local wall-clock texts, so
// a zone away from UTC is what shows whether they are converted on the way back.
class CScopedTimeZone
{
public:
    // qgetenv gives an empty value both when TZ is unset and when it is empty, so m_hadOld records
    // which case to restore.
    explicit CScopedTimeZone(const char* tz) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // tzset makes the C library read TZ again, so local-time conversions use the new zone.
        tzset();
    }
    // Restores the earlier TZ, or removes it if it was unset, and makes the C library read it
    // again.
    ~CScopedTimeZone()
    {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

// In POSIX TZ syntax the sign is reversed, so MSK-3 is three hours ahead of UTC. The assertion
// checks that the zone is in effect.
TEST_F(DevDataTest, ArchiveSpanAsLocalWallClockTimes)
{
    const CScopedTimeZone zone("MSK-3");
    ASSERT_EQ(QDateTime(QDate(2026, 3, 1), QTime(0, 0)).offsetFromUtc(), 3 * 3600);
    QDateTime first = At("2000-01-01T00:00:00");
    QDateTime last = first;
    // With no stored hours the call fails and leaves both outputs as they were.
    EXPECT_FALSE(m_db.GetArchHRange(1, m_dev, first, last)) << "no stored hours";
    EXPECT_EQ(first, At("2000-01-01T00:00:00")) << "outputs untouched";

    // Thirty hours span 2026-03-01 00:00 to 2026-03-02 05:00 as local times, and they come back
    // with the LocalTime spec.
    const CRZKDataItemArchBlock block = ArchBlock(BLOCK_ARCH_RZK04, 30);
    ASSERT_TRUE(m_db.SaveArchH(m_dev, &block));
    ASSERT_TRUE(m_db.GetArchHRange(1, m_dev, first, last));
    EXPECT_EQ(first, At("2026-03-01T00:00:00"));
    EXPECT_EQ(last, At("2026-03-02T05:00:00"));
    EXPECT_EQ(first.timeSpec(), Qt::LocalTime);
    // Model numbers pick the table, not the device's own model: 1 and 6 read the table filled
    // here, while 3 reads the RZK05 table and finds nothing.
    EXPECT_TRUE(m_db.GetArchHRange(6, m_dev, first, last)) << "model 6 shares the table";
    EXPECT_FALSE(m_db.GetArchHRange(3, m_dev, first, last)) << "models 2-5, 7 look in the other table";
    EXPECT_FALSE(m_db.GetArchHRange(0, m_dev, first, last));
    EXPECT_FALSE(m_db.GetArchHRange(8, m_dev, first, last));
}

// Each kind is paired with a model of its table (6, 2 and 7), and gets its own object, net and
// device. Forty-eight hours cover 2026-03-01 00:00 to 2026-03-02 23:00. Both ends of the loaded
// span are included, and records come back in stored order, newest first, with the same bytes.
TEST_F(DevDataTest, StoredHoursAreRebuiltAsTheRecordsThatWereStored)
{
    for (int kind : {BLOCK_ARCH_RZK04, BLOCK_ARCH_RZK05S, BLOCK_ARCH_RZK05}) {
        SCOPED_TRACE(kind);
        const int type = kind == BLOCK_ARCH_RZK04 ? 6 : kind == BLOCK_ARCH_RZK05S ? 2 : 7;
        const int dev = m_tree.AddDev(m_tree.AddNet(m_tree.AddObj(QString::number(kind), QString()),
                                                    NamedNet()),
                                      QStringLiteral("90000%1").arg(kind), static_cast<uint8_t>(type), 1);
        const CRZKDataItemArchBlock stored = ArchBlock(kind, 48, static_cast<uint8_t>(kind * 50));
        ASSERT_TRUE(m_db.SaveArchH(dev, &stored));

        CRZKDataItemArchBlock loaded;
        ASSERT_TRUE(m_db.LoadArchH(type, dev, At("2026-03-01T00:00:00"), At("2026-03-02T23:00:00"), loaded));
        ASSERT_EQ(loaded.GetCount(), stored.GetCount());
        EXPECT_TRUE(loaded.IsValid());
        EXPECT_EQ(loaded.GetKind(), kind);
        for (size_t k = 0; k < stored.GetCount(); ++k)
            EXPECT_EQ(loaded.GetItems()[k].GetBytes().toHex(), stored.GetItems()[k].GetBytes().toHex()) << k;

        // A span takes only its hours, newest first.
        ASSERT_TRUE(m_db.LoadArchH(type, dev, At("2026-03-01T10:00:00"), At("2026-03-01T12:00:00"), loaded));
        ASSERT_EQ(loaded.GetCount(), 3u);
        EXPECT_EQ(loaded.GetItems()[0].GetTimeStamp().ArchText(), QStringLiteral("2026-03-01 12:00:00"));
        EXPECT_EQ(loaded.GetItems()[2].GetTimeStamp().ArchText(), QStringLiteral("2026-03-01 10:00:00"));
    }
    // With nothing in the span the load still succeeds, but the block is empty and not valid.
    // Model 0 fails.
    CRZKDataItemArchBlock none;
    EXPECT_TRUE(m_db.LoadArchH(1, m_dev, At("2026-03-01T00:00:00"), At("2026-03-02T00:00:00"), none));
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(m_db.LoadArchH(0, m_dev, At("2026-03-01T00:00:00"), At("2026-03-02T00:00:00"), none));
}

// Both devices store current values, 24 hours and one parameter set. Deleting m_dev leaves exactly
// m_dev2's rows: 1, 24, 1, 1, 1, 1 and 28 points.
TEST_F(DevDataTest, DeletingADeviceRemovesAllItsStoredRows)
{
    _CUR_DATA_RZK04 cur;
    const SParamSet set = MakeParamSet(0);
    const CRZKDataItemArchBlock block = ArchBlock(BLOCK_ARCH_RZK04, 24);
    for (int dev : {m_dev, m_dev2}) {
        ASSERT_TRUE(m_db.SaveCurValRZK04(dev, &cur, At("2026-12-01T09:00:00")));
        ASSERT_TRUE(m_db.SaveArchH(dev, &block));
        ASSERT_TRUE(m_db.SaveParamSet(dev, &set.cont, &set.pump, &set.week, At("2026-12-01T09:00:00")));
    }
    EXPECT_TRUE(m_tree.HasDependentData(TREE_LEVEL_DEV, m_dev, 1));
    // The last argument is the device's model, 1, the same number it was added with.
    ASSERT_TRUE(m_tree.DeleteItem(TREE_LEVEL_DEV, m_dev, 1));
    EXPECT_EQ(Row("SELECT (SELECT count(*) FROM t_rzk04_cur_val), (SELECT count(*) FROM t_rzk04_arch_h), "
                  "(SELECT count(*) FROM t_rzk04_param), (SELECT count(*) FROM t_rzk04_param_cont), "
                  "(SELECT count(*) FROM t_rzk04_param_pump), (SELECT count(*) FROM t_rzk04_param_week), "
                  "(SELECT count(*) FROM t_rzk04_param_week_val);"),
              QByteArray("1|24|1|1|1|1|28")) << "only the other device's rows remain";
}
