// Frames of every request kind, in both framings and with the line's faults, exchanged with the
// simulator and read back as the traffic monitor shows them.
#include "support/framerecorder.h"
#include "support/simregulator.h"

#include "device/archfieldcatalog.h"
#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "device/rzkparam.h"
#include "device/systemblock.h"
#include "link/channeliotcpip.h"
#include "link/recordingcontext.h"
#include "sim/simfaults.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every case talks to one simulated RZK-04M-32 at address 3, which is why the expected summaries
// say "адрес 3".
constexpr int MODEL = DEV_RZK04M_32;
constexpr int ADDRESS = 3;

// What one frame must show; empty parts are not looked at.
struct SExpect
{
    // The direction is compared exactly in Matches. The other three fields are matched as
    // substrings, and an empty one is skipped.
    QString direction;
    QString verdict;  // contained in the verdict
    QString summary;  // contained in the summary
    QString field;    // contained in one of the field lines
};

struct SCase
{
    const char* name;
    // 0 selects ASCII framing and 1 selects RTU, both for the simulator and for the task.
    int mode;
    // A fault string in the form ParseFault accepts, with key=value pairs separated by commas.
    const char* fault;  // simulator fault, or nullptr
    std::function<void(CDeviceIO_RZK&)> act;
    // Left empty only for the archive case, which is checked by text instead of frame by frame.
    std::vector<SExpect> frames;  // every frame, in order
};

// The identification the decoder should show is the simulator's model text without its padding.
QString IdText()
{
    return QString::fromStdString(dkssim::ModelIdText(MODEL)).trimmed();
}

QString ArchHeaderOfFirstColumn()
{
    return GetArchColumnTitle(GetArchColumns(MODEL).front().id);
}

// These marks are matched against a frame's direction: request, answer, and dropped stray bytes.
const QString REQ = QStringLiteral("→");
const QString ANS = QStringLiteral("←");
const QString DROP = QStringLiteral("×");

std::vector<SCase> Cases()
{
    const SRegArea id = GetRegArea(MODEL, AREA_ID_STR);
    const SRegArea clock = GetRegArea(MODEL, AREA_CLOCK);
    // A start S and count N render as "S…S+N-1 (N)"; for example, 16 registers at 0 give "0…15
    // (16)".
    const QString idRange = QStringLiteral("регистры %1…%2 (%3): идентификатор").arg(id.start).arg(id.start + id.count - 1).arg(id.count);
    const QString clockRange = QStringLiteral("регистры %1…%2 (3)").arg(clock.start).arg(clock.start + 2);
    auto readId = [](CDeviceIO_RZK& io) {
        QString s;
        io.ReadIdStr(s);
    };
    // This request/answer pair is reused by the RTU identification case and twice by the
    // stray-bytes case.
    const std::vector<SExpect> idExchange{
        {REQ, "CRC верна", "адрес 3, чтение регистров, " + idRange, {}},
        {ANS, "CRC верна", "адрес 3, чтение регистров, байт 32: идентификатор", "Идентификатор: " + IdText()},
    };
    return {
        {"identification RTU", 1, nullptr, readId, idExchange},
        {"identification ASCII", 0, nullptr, readId,
         {{REQ, "LRC верна", "адрес 3, чтение регистров, " + idRange, {}},
          {ANS, "LRC верна", "байт 32: идентификатор", "Идентификатор: " + IdText()}}},
        {"serial number", 1, nullptr, [](CDeviceIO_RZK& io) { QString s; io.ReadSerNum(s); },
         {{REQ, "CRC верна", "серийный номер", {}}, {ANS, "CRC верна", "байт 6: серийный номер", "Серийный номер: FD0003"}}},
        {"clock read", 1, nullptr, [](CDeviceIO_RZK& io) { QDateTime t; io.ReadTimeDev(t); },
         {{REQ, {}, clockRange + ": часы прибора", {}}, {ANS, "CRC верна", "байт 6: часы прибора", "Часы прибора: 01.01.2030 00:00"}}},
        {"clock write", 1, nullptr,
         [](CDeviceIO_RZK& io) { io.WriteTimeDev(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6))); },
         {{REQ, "CRC верна", "запись регистров, " + clockRange + ", байт 6: часы прибора", "Часы прибора: 03.02.2031 04:05:06"},
          {ANS, "CRC верна", "записано: " + clockRange + ": часы прибора", {}}}},
        {"current values", 1, nullptr, [](CDeviceIO_RZK& io) { QByteArray d; io.ReadCurVal(d); },
         {{REQ, {}, "текущие значения", {}}, {ANS, "CRC верна", "байт 64: текущие значения", "Время измерения: 01.01.2030 00:00"}}},
        {"state word", 1, nullptr, [](CDeviceIO_RZK& io) { uint16_t s = 0; io.ReadStatDev(s); },
         {{REQ, {}, "состояние прибора", {}}, {ANS, "CRC верна", "байт 2: состояние прибора", "Слово состояния: 0x"}}},
        {"settings of system A", 1, nullptr,
         [](CDeviceIO_RZK& io) { _SYSTEM_RZK0432 rec; io.ReadParamSystem(CDeviceIO_RZK::SYSTEM_A, rec); },
         {{REQ, {}, "настройки системы A", {}},
          {ANS, "CRC верна", "байт 188: настройки системы A", "Тип системы: " + GetSystemKindName(1)}}},
        {"valve command", 1, nullptr, [](CDeviceIO_RZK& io) { io.WriteMoveFlap(CDeviceIO_RZK::SYSTEM_A, -50); },
         {{REQ, "CRC верна", "запись регистров", "Движение клапана: вниз (-50)"}, {ANS, "CRC верна", "записано: регистр", {}}}},
        {"archive records", 1, nullptr,
         [](CDeviceIO_RZK& io) {
             QByteArray out;
             unsigned count = 0;
             // This reads two hourly records from 23:00. The test then expects lines for 23:00 and
             // 22:00, so the records run backwards.
             io.ReadArchH(QDateTime(QDate(2029, 12, 31), QTime(23, 0)), 2, &out, &count, 0);
         },
         {}},
        {"exception answer", 1, "request=id,fault=exception,value=2", readId,
         {{REQ, {}, "идентификатор", {}}, {ANS, "CRC верна", "чтение регистров, исключение 2: Недействительный адрес", {}}}},
        {"bad checksum", 1, "request=id,fault=badcrc", readId, {{REQ, {}, {}, {}}, {ANS, "CRC неверна", "идентификатор", {}}}},
        {"bad checksum ASCII", 0, "request=id,fault=badcrc", readId, {{REQ, {}, {}, {}}, {ANS, "LRC неверна", {}, {}}}},
        {"answer cut short", 1, "request=id,fault=truncate,value=5", readId,
         {{REQ, {}, {}, {}}, {ANS, "ответ оборван: 5 из 37 байт, конец по паузе", "адрес 3", {}}}},
        {"no answer", 1, "request=id,fault=noanswer", readId, {{REQ, {}, {}, {}}, {ANS, "нет ответа", {}, {}}}},
        {"stray bytes behind an answer", 1, "request=id,fault=trailing,value=3,times=1",
         [readId](CDeviceIO_RZK& io) {
             readId(io);
             readId(io);
         },
         {idExchange[0], idExchange[1], {DROP, "лишние байты отброшены (3)", {}, {}}, idExchange[0], idExchange[1]}},
    };
}

bool Matches(const SFrameText& text, const SExpect& e)
{
    // An empty expectation always passes; otherwise the frame's text must contain it.
    auto has = [](const QString& where, const QString& what) { return what.isEmpty() || where.contains(what); };
    bool field = e.field.isEmpty();
    // One field line containing the expected text is enough; once field is true, the || skips
    // further searching.
    for (const QString& line : text.fields)
        field = field || line.contains(e.field);
    return text.direction == e.direction && has(text.verdict, e.verdict) && has(text.summary, e.summary) && field;
}

class FrameDecoderTable : public testing::TestWithParam<SCase>
{
};

TEST_P(FrameDecoderTable, FramesReadAsExpected)
{
    const SCase& c = GetParam();
    dkssim::SSimConfig config;
    config.devices.push_back(SimRegulator(MODEL, ADDRESS, "FD0003", 48));
    // clockSpeed 0.001 together with clockStart keeps the decoded clock and measurement times at
    // 01.01.2030 00:00.
    config.ascii = c.mode == 0;
    config.tcp = true;
    config.clockStart = static_cast<std::time_t>(QDateTime(QDate(2030, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
    config.clockSpeed = 0.001;
    if (c.fault) {
        dkssim::SFault fault;
        std::string error;
        ASSERT_TRUE(dkssim::ParseFault(c.fault, fault, error)) << error;
        config.faults.push_back(fault);
    }
    dkssim::CRegulatorSim sim;
    std::string error;
    ASSERT_TRUE(sim.Start(config, error)) << error;

    CParamTaskIO task;
    auto tcp = std::make_unique<CChannelParamTCPIP>();
    tcp->ip = QStringLiteral("127.0.0.1");
    tcp->port = sim.TcpPort();
    tcp->del_open = 3000;
    tcp->del_answ = 400;
    tcp->del_bytes_max = 100;
    task.param = std::move(tcp);
    task.modbus_mode = c.mode;
    // With no repeats, each fault case is expected to show exactly one request and what came back,
    // not retries.
    task.cnt_rep = 0;
    task.num_net = ADDRESS;
    task.type_dev = MODEL;
    task.ser_num = QStringLiteral("FD0003");
    RecordingContext ctx;
    CChannelIOTCPIP conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(*task.param), 1);
    ASSERT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();

    dks_test::CFrameRecorder recorder;
    {
        CDeviceIO_RZK io(&ctx, task, &conn, MODEL);
        c.act(io);
    }
    conn.Close(false);
    sim.Stop();

    const std::vector<SLinkFrame> frames = recorder.Frames();
    const QString all = recorder.Lines().join(QLatin1Char('\n'));
    SCOPED_TRACE(all.toStdString());
    for (const SLinkFrame& frame : frames)
        EXPECT_EQ(frame.source.device, QStringLiteral("RZK-04M-32 № FD0003"));
    // Archive answers are checked through the joined text lines, because the number of frames is
    // not fixed in this case.
    if (std::string(c.name) == "archive records") {
        // The records come back one line each, dated and with the model's archive columns.
        EXPECT_TRUE(all.contains(QStringLiteral("чтение записей файла, файл ")));
        EXPECT_TRUE(all.contains(QStringLiteral("записей 2")));
        EXPECT_TRUE(all.contains(QStringLiteral(": 31.12.2029 23:00; ") + ArchHeaderOfFirstColumn()));
        EXPECT_TRUE(all.contains(QStringLiteral(": 31.12.2029 22:00; ") + ArchHeaderOfFirstColumn()));
        return;
    }
    // An equal count is required, so an extra or missing frame fails even if the rest match.
    ASSERT_EQ(frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(Matches(DecodeFrame(frames[i]), c.frames[i])) << "frame " << i;
}

// Parameter names may hold only letters, digits and underscores, so "identification RTU" becomes
// "identification_RTU".
INSTANTIATE_TEST_SUITE_P(Sim, FrameDecoderTable, testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(FrameDecoder, HexOnlyKeepsBytesAndDropsTheWords)
{
    SLinkFrame frame;
    frame.time = QDateTime(QDate(2030, 1, 1), QTime(10, 20, 30, 45));
    frame.silenceUs = 12500;
    frame.bytes = QByteArray::fromHex("030300000010C5E4");
    frame.source.model = MODEL;
    const SFrameText text = DecodeFrame(frame);
    // With true only time, direction, gap and hex bytes are shown. 12500 µs appears as "+12.5 мс"
    // and 45 ms as ".045".
    EXPECT_EQ(FrameHeadLine(text, true), QStringLiteral("10:20:30.045 → +12.5 мс 03 03 00 00 00 10 C5 E4"));
    // With false the same head line gets the checksum verdict appended in brackets.
    EXPECT_TRUE(FrameHeadLine(text, false).startsWith(FrameHeadLine(text, true) + QStringLiteral(" [CRC")));
}

}  // namespace
