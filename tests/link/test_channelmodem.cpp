/*
 * Tests the modem channel against a scripted Hayes modem on a pseudo-terminal, which answers AT
 * commands, the dial and, once online, Modbus requests. ClassifyModemReply is checked on its own
 * against a table of word and digit replies. The other tests open a CChannelIOModem, use it, and
 * close it. They then compare the commands the modem recorded, the operation texts and busy flag
 * on the RecordingContext, and the timing of the +++ escape. ModemParam maps TEST_COM_PORT onto
 * the modem's pseudo-terminal, so each connection gets its parameters from it before Open.
 */
#include "device/deviceio_rzk.h"
#include "link/channeliomodem.h"
#include "link/channelparam.h"
#include "link/mbframe.h"
#include "linkfixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

using dks_test::Bytes;
using dks_test::HexBytes;
using dks_test::PeerReply;
using dks_test::TextBytes;

namespace
{

// A Hayes modem behind a pseudo-terminal: echo on at first, word or digit replies, a
// programmable reply to dialling, and once connected a device that answers every Modbus
// request with one fixed answer.
class ScriptedModem
{
public:
    // words picks the reply style until ATV1 or ATV0 changes it: "\r\nOK\r\n" with words, "0\r"
    // with digits. The handler sends every request the line receives through Answer.
    explicit ScriptedModem(bool words) : m_words(words)
    {
        line.SetHandler([this](const Bytes& request) { return Answer(request); });
    }

    // The reply goes back for any command starting with ATD, after delayMs. The modem goes online
    // only if the reply contains CONNECT, so "\r\nBUSY\r\n" leaves it in command mode. The lock
    // matches the one in Answer, so the test thread and the handler do not race on these fields.
    void SetDialReply(std::string reply, int delayMs = 0)
    {
        std::lock_guard lock(m_mutex);
        m_dialReply = std::move(reply);
        m_dialDelay = delayMs;
    }
    // From now on every request, the first AT included, gets PeerReply::Silence, so not even the
    // echo comes back.
    void SetSilent()
    {
        std::lock_guard lock(m_mutex);
        m_silent = true;
    }
    // Each request the line received, byte for byte as a string, in arrival order. For a word
    // modem opened, used once and closed this is AT, ATE0, ATD5551234, the Modbus request, +++,
    // ATH.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        for (const Bytes& r : line.Requests())
            out.emplace_back(r.begin(), r.end());
        return out;
    }

    // Public so tests can read the request and reply times and the slave path directly.
    dks_test::PtyScriptedPeer line;

private:
    // Formats a result in the current mode: Result("OK", "0") gives "\r\nOK\r\n" with words and
    // "0\r" with digits.
    std::string Result(const char* word, const char* digit) const
    {
        return m_words ? std::string("\r\n") + word + "\r\n" : std::string(digit) + "\r";
    }

    // Online, only "+++" leaves data mode and gets OK; any other request gets the same RTU answer
    // from address 1, function 3, two data bytes 00 2A. Offline, the ATV commands change the mode
    // before Result runs, so ATV1's own OK already comes in words.
    PeerReply Answer(const Bytes& request)
    {
        std::lock_guard lock(m_mutex);
        const std::string text(request.begin(), request.end());
        if (m_silent)
            return PeerReply::Silence();
        if (m_online) {
            if (text == "+++") {
                m_online = false;
                return PeerReply::Text(Result("OK", "0"));
            }
            return PeerReply::Send(dks_test::RtuFrame(HexBytes("01 03 02 00 2A")));
        }
        // The echo is captured before ATE0 clears m_echo, so ATE0 itself is still echoed and the
        // channel has to cope with one echoed command.
        const std::string echo = m_echo ? text : std::string();
        if (text == "ATE0\r")
            m_echo = false;
        else if (text == "ATV1\r")
            m_words = true;
        else if (text == "ATV0\r")
            m_words = false;
        // rfind at position 0 is a prefix test, so "ATD5551234\r" matches. The dial reply is sent
        // as is, after the echo, with no OK added.
        if (text.rfind("ATD", 0) == 0) {
            // CONNECT anywhere in the reply counts, so "\r\nBUSY\r\n\r\nCONNECT\r\n" also puts the
            // modem online.
            if (m_dialReply.find("CONNECT") != std::string::npos)
                m_online = true;
            return PeerReply::Text(echo + m_dialReply, m_dialDelay);
        }
        return PeerReply::Text(echo + Result("OK", "0"));
    }

    mutable std::mutex m_mutex;
    bool m_words;
    bool m_echo = true;
    bool m_online = false;
    bool m_silent = false;
    std::string m_dialReply = "\r\nCONNECT 9600\r\n";
    int m_dialDelay = 0;
};

// Tests rely on these values: GetDelAnsw must read back 300, and a dial answer delayed 800 ms must
// fit within del_ring 3000.
CChannelParamModem ModemParam(const ScriptedModem& modem)
{
    MapComPort(TEST_COM_PORT, modem.line.SlavePath());
    CChannelParamModem p;
    p.num_com = TEST_COM_PORT;
    p.baud = 9600;
    p.del_answ = 300;
    p.del_bytes_max = 60;
    p.del_ring = 3000;
    p.num_tel = QStringLiteral("5551234");
    return p;
}

using Clock = std::chrono::steady_clock;

// Whole milliseconds from a to b, truncated toward zero; negative if b comes first.
qint64 MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

}  // namespace

// Word replies map to codes 1 to 9. Digit replies share the word codes, with 1, 47 and 50 all
// meaning connected. Code 0 with the unrecognised text comes for "5\r", for empty input, and for
// "OK" without line ends. "50\r" still gives 2 although "0\r" is inside it, so the connect digits
// are tried before the OK digit.
TEST(ModemReply, ClassificationInTableOrder)
{
    const struct
    {
        const char* reply;
        int result;
        const char* text;
    } cases[] = {
        {"\r\nOK\r\n", 1, "OK"},
        {"\r\nCONNECT 9600\r\n", 2, "Соединение установлено..."},
        {"\r\nRING\r\n", 3, "Звонок"},
        {"\r\nNO CARRIER\r\n", 4, "Соединение не установлено"},
        {"\r\nERROR\r\n", 5, "Ошибочная команда"},
        {"\r\nNO DIALTONE\r\n", 6, "Отсутствие несущей в линии"},
        {"\r\nBUSY\r\n", 7, "Линия занята"},
        {"\r\nALERTING\r\n", 8, "Предупреждение"},
        {"\r\nDIALING\r\n", 9, "Набор номера"},
        {"1\r", 2, "Соединение установлено..."},
        {"47\r", 2, "Соединение установлено..."},
        {"50\r", 2, "Соединение установлено..."},
        {"0\r", 1, "OK"},
        {"2\r", 3, "Звонок"},
        {"3\r", 4, "Соединение не установлено"},
        {"4\r", 5, "Ошибочная команда"},
        {"6\r", 6, "Отсутствие несущей в линии"},
        {"7\r", 7, "Линия занята"},
        {"5\r", 0, "Данные в буфере не распознаны как ответ модема..."},
        {"", 0, "Данные в буфере не распознаны как ответ модема..."},
        {"OK", 0, "Данные в буфере не распознаны как ответ модема..."},
        // The first entry of the table that is found decides.
        {"\r\nBUSY\r\n\r\nCONNECT\r\n", 2, "Соединение установлено..."},
        {"\r\nERROR\r\nOK\r\n", 1, "OK"},
        {"\r\nCONNECT\r\n0\r", 2, "Соединение установлено..."},
        {"10\r", 1, "OK"},  // "0\r" is inside
        {"NO CARRIER\r\n", 4, "Соединение не установлено"},
    };
    for (const auto& c : cases) {
        // PrintToString escapes \r and \n, so a failing row shows which reply it was.
        SCOPED_TRACE(testing::PrintToString(std::string(c.reply)));
        const SModemReply r = CChannelIOModem::ClassifyModemReply(QByteArray(c.reply));
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
}

// The modem already answers in words, so Open sends no ATV1 and HasWordReplies stays false. The
// busy flag is 0 again once Open and Close return.
TEST(ChannelModem, WordModemDialsCarriesFramesAndHangsUp)
{
    ScriptedModem modem(true);
    RecordingContext ctx;
    CChannelIOModem conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(ModemParam(modem)), 1);
    ASSERT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_TRUE(conn.IsConnected());
    EXPECT_FALSE(conn.HasWordReplies());
    EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"AT\r", "ATE0\r", "ATD5551234\r"}));
    EXPECT_EQ(ctx.Operations(), (QStringList{QStringLiteral("Проверка подключения модема"),
                                             QStringLiteral("Набор номера : 5551234")}));
    EXPECT_EQ(ctx.BusyFlag().load(), 0);

    // cnt_rep 0 gives a single attempt, so one request and one answer pass through the connection.
    CParamTaskIO task;
    task.num_net = 1;
    task.cnt_rep = 0;
    task.modbus_mode = ModBus::MODE_RTU;
    CDeviceIO_RZK device(&ctx, task, &conn, 1);
    // The scripted modem answers any online request with the same frame, so the answer's data is
    // 02 00 2A whatever register count is asked for.
    ModBus::CMBFraneRDRegisters req(ModBus::MODE_RTU, 1, 0, 16);
    ModBus::CMBFrameAnswerBase ans;
    ASSERT_EQ(device.Transact(&req, &ans), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_EQ(dks_test::ToHex(ans.Data()), "02 00 2A");

    // commands[3] is the Modbus request, so the hang-up is +++ at index 4 and ATH at index 5.
    EXPECT_EQ(conn.Close(true), 1);
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_FALSE(conn.IsConnected());
    const auto commands = modem.Commands();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[4], "+++");
    EXPECT_EQ(commands[5], "ATH\r");
    EXPECT_EQ(ctx.Operations().back(), QStringLiteral("Разрыв соединения..."));
    EXPECT_EQ(ctx.BusyFlag().load(), 0);

    // The escape is framed by a second of silence on either side.
    const auto requests = modem.line.RequestTimes();
    // Replies are AT, ATE0, dial and the Modbus answer, so replies[3] ends the Modbus answer;
    // requests[4] is +++ and requests[5] is ATH.
    const auto replies = modem.line.ReplyEndTimes();
    ASSERT_GE(replies.size(), 4u);
    EXPECT_GE(MsBetween(replies[3], requests[4]), 950);  // after the Modbus answer
    EXPECT_GE(MsBetween(requests[4], requests[5]), 1000);
}

// A digit modem gets ATV1 after ATE0 and before the dial, which sets HasWordReplies. Close sends
// ATV0 after ATH to restore digits and clears the flag, and no error text is left.
TEST(ChannelModem, DigitModemIsSwitchedToWordsAndBack)
{
    ScriptedModem modem(false);
    RecordingContext ctx;
    CChannelIOModem conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(ModemParam(modem)), 1);
    ASSERT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_TRUE(conn.HasWordReplies());
    EXPECT_EQ(modem.Commands(),
              (std::vector<std::string>{"AT\r", "ATE0\r", "ATV1\r", "ATD5551234\r"}));
    EXPECT_EQ(conn.Close(true), 1);
    EXPECT_FALSE(conn.HasWordReplies());
    const auto commands = modem.Commands();
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 4, commands.end()),
              (std::vector<std::string>{"+++", "ATH\r", "ATV0\r"}));
    EXPECT_EQ(ctx.GetLastErrorText(), QString());
}

// Each failed dial makes Open return 0 with the classification's text. "HELLO" matches no entry
// and gives the unrecognised text.
TEST(ChannelModem, DialFailuresCloseThePort)
{
    const struct
    {
        const char* dialReply;
        const char* text;
    } cases[] = {
        {"\r\nBUSY\r\n", "Линия занята"},
        {"\r\nNO CARRIER\r\n", "Соединение не установлено"},
        {"\r\nHELLO\r\n", "Данные в буфере не распознаны как ответ модема..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedModem modem(true);
        modem.SetDialReply(c.dialReply);
        RecordingContext ctx;
        CChannelIOModem conn(&ctx, &ctx.RunningFlag());
        ASSERT_EQ(conn.SetParam(ModemParam(modem)), 1);
        EXPECT_EQ(conn.Open(), 0);
        EXPECT_FALSE(conn.IsOpen());
        EXPECT_FALSE(conn.IsConnected());
        EXPECT_EQ(ctx.GetLastErrorText(), QString::fromUtf8(c.text));
        // The port was let go: another connection can take it.
        CChannelIOCOM other(&ctx, &ctx.RunningFlag());
        CChannelParamCOM com;
        com.num_com = TEST_COM_PORT;
        ASSERT_EQ(other.SetParam(com), 1);
        EXPECT_EQ(other.Open(), 1) << ctx.GetLastErrorText().toStdString();
    }
}

// Both words are in the one reply; CONNECT decides for the channel, and the scripted modem goes
// online because the reply contains CONNECT.
TEST(ChannelModem, BusyAndConnectInOneReplyIsConnected)
{
    ScriptedModem modem(true);
    modem.SetDialReply("\r\nBUSY\r\n\r\nCONNECT\r\n");
    RecordingContext ctx;
    CChannelIOModem conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(ModemParam(modem)), 1);
    EXPECT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_TRUE(conn.IsConnected());
    conn.Close(true);
}

// With no answer to AT, Open gives up with the no-answer text and sends no further command.
TEST(ChannelModem, SilentModem)
{
    ScriptedModem modem(true);
    modem.SetSilent();
    RecordingContext ctx;
    CChannelIOModem conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(ModemParam(modem)), 1);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_EQ(ctx.GetLastErrorText(), QStringLiteral("Нет ответа от модема..."));
    EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT\r"});
}

// GetDelAnsw reading 300 after the dial shows the longer dialling wait was not left in place as
// the answer timeout.
TEST(ChannelModem, DiallingWaitsDelRingThenDelAnswIsBack)
{
    ScriptedModem modem(true);
    // The connect comes well after the answer timeout but within del_ring.
    modem.SetDialReply("\r\nCONNECT 9600\r\n", 800);
    RecordingContext ctx;
    CChannelIOModem conn(&ctx, &ctx.RunningFlag());
    ASSERT_EQ(conn.SetParam(ModemParam(modem)), 1);
    ASSERT_EQ(conn.Open(), 1) << ctx.GetLastErrorText().toStdString();
    EXPECT_EQ(conn.GetDelAnsw(), 300u);
    conn.Close(false);
}

// Open runs on a worker. The test waits for the busy flag, clears the running flag mid-dial, and
// still expects a successful Open with the busy flag back at 0.
TEST(ChannelModem, CancelIsIgnoredWhileDialling)
{
    ScriptedModem modem(true);
    modem.SetDialReply("\r\nCONNECT 9600\r\n", 600);
    RecordingContext ctx;
    const CChannelParamModem param = ModemParam(modem);
    // -1 marks "not yet set", since Open and the flag only ever give 0 or 1 here.
    std::atomic<int> opened{-1};
    std::atomic<int> busyAfterOpen{-1};
    std::atomic<bool> release{false};
    WorkerThread worker([&] {
        CChannelIOModem conn(&ctx, &ctx.RunningFlag());
        conn.SetParam(param);
        opened = conn.Open();
        busyAfterOpen = ctx.BusyFlag().load();
        // The connection stays open until release, so the test checks Open's outcome before Close
        // runs; the wait is bounded at 10000 ms.
        WaitUntil([&] { return release.load(); }, 10000);
        conn.Close(false);
    });
    // While the modem dials, the busy flag is up; a cleared running flag does not stop it.
    ASSERT_TRUE(WaitUntil([&] { return ctx.BusyFlag().load() == 1; }));
    ctx.RunningFlag() = 0;
    ASSERT_TRUE(WaitUntil([&] { return opened.load() != -1; }));
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(busyAfterOpen.load(), 0);
    // Hanging up also goes through although the operation was cancelled.
    release = true;
    ASSERT_TRUE(worker.Wait(10000));
    // With no Modbus exchange the commands are AT, ATE0, ATD, then +++ at index 3 and ATH at index
    // 4, even though Close(false) was used and the flag was cleared.
    const auto commands = modem.Commands();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands[3], "+++");
    EXPECT_EQ(commands[4], "ATH\r");
}
