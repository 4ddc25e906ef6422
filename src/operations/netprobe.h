#pragma once

#include <QString>

#include <cstdint>

class CChannelIOBase;
class COperationContext;
class CParamTaskIO;

// What one address said when asked for its identification.
struct SProbeReply
{
    bool answered = false;
    double replyMs = 0;  // from the request going out to the end of the answer
    QString idStr;       // the identification text as read
    int type_dev = 0;    // the model it encodes; 0 when it is none of ours
    QString model;       // its display name ("???-???-??" for none of ours)
    QString serNum;      // read only from a device of one of our models
    QString error;       // why there was no usable answer
};

// Asks the device at the task's address for its identification text, times the exchange and,
// for a device of one of our models, reads its serial number. Reads only; one attempt per
// request whatever the task's repeats. Waits out the pause after the exchange whether or not
// an answer came, so that a late answer cannot pass for the next address's.
class CNetProbe
{
public:
    CNetProbe(COperationContext* ctx, CChannelIOBase* conn) : m_ctx(ctx), m_conn(conn) {}

    // The identification only (timed).
    SProbeReply ReadId(const CParamTaskIO& task);
    // The identification and then the serial number.
    SProbeReply Identify(const CParamTaskIO& task);
    // The serial number of a device of the model; false when it did not answer.
    bool ReadSerNum(const CParamTaskIO& task, int type_dev, QString& serNum);

private:
    COperationContext* m_ctx;
    CChannelIOBase* m_conn;
};

// The model code an identification text encodes; 0 when none of ours.
int DevTypeOfIdStr(const QString& idStr);
