/*
 * Drives a Hayes modem over the serial connection it inherits. Open opens the port, then
 * CheckModem sends AT, ATE0 and, for a modem answering in digits, ATV1, and then Dial sends ATD
 * and waits del_ring for a connect. Every exchange goes through SendAT and ReadModemReply, whose
 * dialogue scope marks the bytes as modem dialogue. m_wordReplies carries from Open to HangUp
 * whether digit replies must be restored.
 */
#include "link/channeliomodem.h"

#include "link/channelparam.h"
#include "link/operationcontext.h"

#include <QThread>

// Raises the override flag and the context's busy flag on construction and lowers both on
// destruction, so every return path out of Dial's wait and HangUp clears them.
class CChannelIOModem::CBusyScope
{
public:
    explicit CBusyScope(CChannelIOModem& modem) : m_modem(modem) { m_modem.SetBusy(true); }
    ~CBusyScope() { m_modem.SetBusy(false); }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CChannelIOModem& m_modem;
};

// Marks the bytes moved meanwhile as the modem's dialogue for the frame observers.
class CChannelIOModem::CDialogueScope
{
public:
    explicit CDialogueScope(CChannelIOModem& modem) : m_modem(modem) { m_modem.SetModemDialogue(true); }
    ~CDialogueScope() { m_modem.SetModemDialogue(false); }
    CDialogueScope(const CDialogueScope&) = delete;
    CDialogueScope& operator=(const CDialogueScope&) = delete;

private:
    CChannelIOModem& m_modem;
};

CChannelIOModem::CChannelIOModem(COperationContext* ctx, std::atomic<int>* running)
    : CChannelIOCOM(ctx, running)
{
}

CChannelIOModem::~CChannelIOModem() = default;

void CChannelIOModem::SetBusy(bool busy)
{
    m_override = busy;
    if (m_ctx)
        m_ctx->BusyFlag() = busy ? 1 : 0;
}

// A record of another kind, or one whose type_connect disagrees with its class, returns 0 and
// leaves the current settings as they were.
int CChannelIOModem::SetParam(const CChannelParamBase& param)
{
    const auto* modem = dynamic_cast<const CChannelParamModem*>(&param);
    if (param.type_connect != CONNECT_MODEM || !modem)
        return 0;
    CopySerial(*modem);
    del_ring = modem->del_ring;
    num_tel = modem->num_tel;
    return 1;
}

SModemReply CChannelIOModem::ClassifyModemReply(const QByteArray& reply)
{
    // Scanned in order and the first substring found wins, so a digit code that contains a shorter
    // one comes first: "47\r" also contains "7\r" and "50\r" contains "0\r", and listing them
    // ahead gives MODEM_CONNECT, not MODEM_BUSY or MODEM_OK.
    static const struct
    {
        const char* substring;
        int result;
    } table[] = {
        {"OK\r\n", MODEM_OK},
        {"CONNECT", MODEM_CONNECT},
        {"RING\r\n", MODEM_RING},
        {"NO CARRIER\r\n", MODEM_NO_CARRIER},
        {"ERROR\r\n", MODEM_ERROR},
        {"NO DIALTONE\r\n", MODEM_NO_DIALTONE},
        {"BUSY\r\n", MODEM_BUSY},
        {"ALERTING\r\n", MODEM_ALERTING},
        {"DIALING\r\n", MODEM_DIALING},
        // Digit replies (ATV0); 47 to 50 are connect codes of higher speeds.
        {"1\r", MODEM_CONNECT},
        {"47\r", MODEM_CONNECT},
        {"48\r", MODEM_CONNECT},
        {"49\r", MODEM_CONNECT},
        {"50\r", MODEM_CONNECT},
        {"0\r", MODEM_OK},
        {"2\r", MODEM_RING},
        {"3\r", MODEM_NO_CARRIER},
        {"4\r", MODEM_ERROR},
        {"6\r", MODEM_NO_DIALTONE},
        {"7\r", MODEM_BUSY},
    };
    // Indexed by the EModemReply value, so its order follows the enum from MODEM_UNKNOWN (0) to
    // MODEM_DIALING (9).
    static const char* const texts[] = {
        "Данные в буфере не распознаны как ответ модема...",
        "OK",
        "Соединение установлено...",
        "Звонок",
        "Соединение не установлено",
        "Ошибочная команда",
        "Отсутствие несущей в линии",
        "Линия занята",
        "Предупреждение",
        "Набор номера",
    };
    // A reply matching nothing, an empty one included, stays MODEM_UNKNOWN and gets the first
    // text.
    int result = MODEM_UNKNOWN;
    for (const auto& entry : table) {
        if (reply.contains(entry.substring)) {
            result = entry.result;
            break;
        }
    }
    return {result, QString::fromUtf8(texts[result])};
}

int CChannelIOModem::SendAT(const QByteArray& command)
{
    const QByteArray line = command + '\r';
    CDialogueScope dialogue(*this);
    return Write(reinterpret_cast<const uint8_t*>(line.constData()),
                 static_cast<unsigned>(line.size()));
}

int CChannelIOModem::ReadModemReply(QByteArray& reply, bool report)
{
    // A modem's reply has no length of its own: it ends when the line falls silent.
    CDialogueScope dialogue(*this);
    // Complete and Silence both count as a reply; a failed receive returns 0 with no report from
    // here.
    switch (ReceiveBytes(reply)) {
    case EReceiveEnd::Complete:
    case EReceiveEnd::Silence:
        return 1;
    case EReceiveEnd::Nothing:
        if (report)
            ReportError(QStringLiteral("Нет ответа от модема..."));
        return 0;
    case EReceiveEnd::Failed:
        break;
    }
    return 0;
}

int CChannelIOModem::CheckModem()
{
    ReportOperation(QStringLiteral("Проверка подключения модема"));
    QByteArray reply;
    if (!SendAT("AT") || !ReadModemReply(reply))
        return 0;
    const SModemReply check = ClassifyModemReply(reply);
    if (check.result != MODEM_OK) {
        ReportError(check.text);
        return 0;
    }
    // The echo-off reply is read only to take it off the line; its outcome does not change the
    // result.
    QByteArray echoReply;
    if (SendAT("ATE0"))
        ReadModemReply(echoReply);
    // A modem that answered in digits is switched to words for the rest of the session.
    if (!reply.contains("OK")) {
        QByteArray wordsReply;
        // m_wordReplies is set only when the modem confirms ATV1, so HangUp switches back only a
        // modem that was switched.
        if (SendAT("ATV1") && ReadModemReply(wordsReply)
            && ClassifyModemReply(wordsReply).result == MODEM_OK)
            m_wordReplies = true;
    }
    return 1;
}

int CChannelIOModem::Dial()
{
    ReportOperation(QStringLiteral("Набор номера : %1").arg(num_tel));
    if (!SendAT("ATD" + num_tel.toLatin1()))
        return 0;
    QByteArray reply;
    {
        // Dialling takes as long as the modem needs; it is not broken off halfway.
        CBusyScope busy(*this);
        // The answer timeout is replaced by del_ring (30000 ms by default) for this one read and
        // restored afterwards.
        const uint32_t oldDelAnsw = SetDelAnsw(del_ring);
        // The read's own result is not checked: an empty reply classifies as MODEM_UNKNOWN and is
        // reported with its text below.
        ReadModemReply(reply);
        SetDelAnsw(oldDelAnsw);
    }
    const SModemReply result = ClassifyModemReply(reply);
    if (result.result != MODEM_CONNECT) {
        ReportError(result.text);
        return 0;
    }
    m_connected = true;
    return 1;
}

int CChannelIOModem::Open()
{
    m_connected = false;
    if (m_open)
        Close(false);
    if (!OpenPort())
        return 0;
    if (CheckModem() && Dial())
        return 1;
    // ClosePort rather than Close: no call was set up, so there is nothing to hang up.
    ClosePort();
    return 0;
}

int CChannelIOModem::HangUp(bool report)
{
    CBusyScope busy(*this);
    ReportOperation(QStringLiteral("Разрыв соединения..."));
    auto fail = [&](const QByteArray& reply) {
        if (report)
            ReportError(ClassifyModemReply(reply).text);
        return 0;
    };

    // The pause before and after the escape lets the modem take "+++" as a command rather than as
    // data.
    QThread::msleep(GUARD_TIME_MS);
    static const uint8_t escape[] = {'+', '+', '+'};
    {
        CDialogueScope dialogue(*this);
        if (!Write(escape, sizeof escape))
            return 0;
    }
    QThread::msleep(GUARD_TIME_MS);
    QByteArray reply;
    ReadModemReply(reply, report);
    if (ClassifyModemReply(reply).result != MODEM_OK)
        return fail(reply);
    // Once the escape is answered with OK the modem is in command mode, so the link counts as down
    // even if ATH then fails.
    m_connected = false;
    if (!SendAT("ATH"))
        return 0;
    ReadModemReply(reply, report);
    if (ClassifyModemReply(reply).result != MODEM_OK)
        return fail(reply);
    // Restores the digit replies CheckModem found, so the next CheckModem meets the modem as it
    // was.
    if (m_wordReplies) {
        if (!SendAT("ATV0"))
            return 0;
        ReadModemReply(reply, report);
        if (ClassifyModemReply(reply).result != MODEM_OK)
            return fail(reply);
        m_wordReplies = false;
    }
    return 1;
}

int CChannelIOModem::Close(bool report)
{
    // A failed hang-up does not stop the port from closing, and Close returns 1 in every case.
    if (m_open && m_connected)
        HangUp(report);
    m_connected = false;
    ClosePort();
    return 1;
}
