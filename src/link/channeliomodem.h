#pragma once

#include "link/channeliocom.h"

#include <QByteArray>
#include <QString>

// Result of ClassifyModemReply.
enum EModemReply : int
{
    MODEM_UNKNOWN = 0,
    MODEM_OK = 1,
    MODEM_CONNECT = 2,
    MODEM_RING = 3,
    MODEM_NO_CARRIER = 4,
    MODEM_ERROR = 5,
    MODEM_NO_DIALTONE = 6,
    MODEM_BUSY = 7,
    MODEM_ALERTING = 8,
    MODEM_DIALING = 9,
};

struct SModemReply
{
    int result = MODEM_UNKNOWN;
    QString text;
};

// A Hayes modem on a serial port: Open checks the modem, switches it to word replies when
// it answers in digits, and dials; afterwards it carries the frames like a serial line.
// Close hangs up ("+++" between 1 s guard times, "ATH") and switches digit replies back.
// Dialling and hang-up set the override flag and the context's busy flag, so that neither a
// cleared running flag nor Cancel breaks them off halfway.
class CChannelIOModem : public CChannelIOCOM
{
public:
    // Silence on the line before and after "+++".
    static constexpr unsigned GUARD_TIME_MS = 1000;

    CChannelIOModem(COperationContext* ctx, std::atomic<int>* running);
    ~CChannelIOModem() override;

    int SetParam(const CChannelParamBase& param) override;
    int Open() override;
    int Close(bool report) override;

    // "AT" (reply must be OK), "ATE0", and "ATV1" when the modem answered in digits.
    int CheckModem();
    // "ATD<number>", waiting del_ring for the reply, which must be a connect.
    int Dial();
    int HangUp(bool report);
    // Writes the command followed by a carriage return.
    int SendAT(const QByteArray& command);
    // Collects a reply like a device answer; reports "Нет ответа от модема..." (when report
    // is set) if nothing came.
    int ReadModemReply(QByteArray& reply, bool report = true);

    // The first of the known replies found in the text decides (words before digits).
    static SModemReply ClassifyModemReply(const QByteArray& reply);

    bool IsConnected() const { return m_connected; }
    bool HasWordReplies() const { return m_wordReplies; }

private:
    // Sets the override flag and the context's busy flag for its lifetime.
    class CBusyScope;
    class CDialogueScope;
    void SetBusy(bool busy);

    uint32_t del_ring = 0;
    QString num_tel;
    bool m_connected = false;
    bool m_wordReplies = false;
};
