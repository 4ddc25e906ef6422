#pragma once

#include "device/rzkparam.h"
#include "device/rzktime.h"
#include "link/frameobserver.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class CChannelIOBase;
class COperationContext;
class CParamTaskIO;

namespace ModBus
{
class CMBFrameBase;
class CMBFrameAnswerBase;
}  // namespace ModBus

// The device protocol of one regulator for one operation: every exchange goes through
// Transact over the open connection of the device's network. Owns nothing: the operation
// context (may be absent), the task record and the connection belong to the worker and
// must outlive this object. Failures are never thrown; methods return 0 and leave the
// reason as the operation's last error text.
class CDeviceIO_RZK
{
public:
    CDeviceIO_RZK(COperationContext* ctx, const CParamTaskIO& task, CChannelIOBase* conn,
                  int type_dev);
    virtual ~CDeviceIO_RZK() = default;
    CDeviceIO_RZK(const CDeviceIO_RZK&) = delete;
    CDeviceIO_RZK& operator=(const CDeviceIO_RZK&) = delete;

    // Sends the request and collects, decodes and checks the answer, repeating a missing
    // or undecodable answer up to the task's cnt_rep times. 1 when a normal answer is in
    // `answer`. A failed write and an exception answer are not repeated.
    int Transact(const ModBus::CMBFrameBase* request, ModBus::CMBFrameAnswerBase* answer);
    // Collects one answer: the first byte within the answer timeout, each further one within
    // the inter-byte timeout; the answer ends when the line falls silent. 1 with the bytes.
    int ReceiveAnswer(QByteArray& bytes);
    // 1 for a decoded normal answer; otherwise reports why and returns 0.
    int CheckAnswer(const ModBus::CMBFrameAnswerBase* answer);

    // The two systems of the two-system models; models 1 and 6 have one loop, addressed as either.
    enum ESystem : int
    {
        SYSTEM_A = 0,
        SYSTEM_B = 1,
    };

    // --- Device operations. Each names its step, exchanges one request over the model's register
    // area and pauses 50 ms after every successful exchange. Reads that deliver text or numbers
    // return the transaction's result and give an empty text or 0 when the answer is not usable.

    int ReadIdStr(QString& idStr);
    int ReadSerNum(QString& serNum);
    // Succeeds only with exactly 6 clock bytes.
    int ReadTimeDevRaw(_CLOCK_RZK& clock);
    // The device clock as a local time.
    int ReadTimeDev(QDateTime& time);
    int WriteTimeDev(const QDateTime& time);
    // The current data block in device order (empty when the answer is not usable).
    int ReadCurVal(QByteArray& data);
    int ReadNumLastArch(uint16_t& number);
    int ReadStatDev(uint16_t& state);
    int ReadTimeFullMove(int system, uint16_t& time);
    // Fails without a request on a model without the area.
    int ReadTypeReg(int system, uint8_t& type);
    int WriteMoveFlap(int system, int16_t value);
    // Drives the valve of a system by a percentage (negative closes).
    int MoveFlap(double percent, int system);

    // Hourly archive: `count` records ending with the hour `endHour`, newest first, into `out` as
    // 34-byte slots (33, 6, record in host order), the number of records into `outCount`. At most
    // `limit` records per request (0: as many as fit). After any failure or a cancel `out` is empty
    // and `outCount` 0; the slots of the whole answers that arrived before go into `kept` and
    // their count into `keptCount` when these are given (on success they are left empty).
    int ReadArchH(const QDateTime& endHour, uint16_t count, QByteArray* out, unsigned* outCount,
                  unsigned limit, QByteArray* kept = nullptr, unsigned* keptCount = nullptr);

    // Parameter groups; a read succeeds only with exactly the record's size.
    int ReadParamSens(_SENS_RZK04& rec);
    int ReadParamSens(_SENS_RZK04P& rec);
    int ReadParamSens(_SENS_RZK05& rec);
    int ReadParamSens(_SENS_RZK0432& rec);
    int ReadParamSens(_SENS_RZK0532& rec);
    int ReadParamSens(_SENS_RZK1732& rec);
    int WriteParamSens(const _SENS_RZK04& rec);
    int ReadParamCont(_CONT_RZK04& rec);
    int WriteParamCont(const _CONT_RZK04& rec);
    int ReadParamPump(_PUMP_RZK04& rec);
    int WriteParamPump(const _PUMP_RZK04& rec);
    int ReadParamWeek(_WEEK_RZK04& rec);
    int WriteParamWeek(const _WEEK_RZK04& rec);
    int ReadParamSystem(int system, _SYSTEM_RZK05& rec);
    int ReadParamSystem(int system, _SYSTEM_RZK0432& rec);
    int ReadParamSystem(int system, _SYSTEM_RZK1732& rec);
    int WriteParamSystem(int system, const _SYSTEM_RZK05& rec);
    int WriteParamSystem(int system, const _SYSTEM_RZK0432& rec);
    int WriteParamSystem(int system, const _SYSTEM_RZK1732& rec);

    // The pause after every successful exchange.
    static constexpr int PAUSE_AFTER_EXCHANGE_MS = 50;
    // Waits out that pause, counted from the end of the last answer: the work done on the
    // answer meanwhile is part of the pause, not added to it.
    void Pause() const;

    // The device as the traffic monitor names it, with its model and framing.
    static SFrameSource FrameSourceOf(const CParamTaskIO& task, int type_dev);

    // The text reported for a Modbus exception code.
    static QString ExceptionText(uint8_t code);

    COperationContext* GetContext() const { return m_ctx; }
    const CParamTaskIO& GetTask() const { return m_task; }
    CChannelIOBase* GetConnection() const { return m_conn; }
    uint8_t GetTypeDev() const { return m_type_dev; }

protected:
    // No context, or its running flag is set.
    bool IsRunning() const;
    void ReportError(const QString& text) const;

    // Register read of an area with its operation text; pauses after a successful exchange.
    // Fails without a request when the model has no such area.
    int ReadArea(const QString& opText, int area, ModBus::CMBFrameAnswerBase& answer);
    // Register write of an area (bytes in device order); pauses after a successful exchange.
    int WriteArea(const QString& opText, int area, const QByteArray& wire);
    // The register bytes of a usable answer: valid, normal, function 1, 2 or 3, with data; the
    // first data byte is their count (never more than the answer holds). False when not usable.
    static bool UsableBytes(const ModBus::CMBFrameAnswerBase& answer, const uint8_t*& bytes, size_t& count);
    // The register bytes of a usable answer whose byte count is `size` and that holds exactly
    // that many bytes after it; false otherwise.
    static bool ExactBytes(const ModBus::CMBFrameAnswerBase& answer, size_t size, const uint8_t*& bytes);
    // A text area (8-bit characters, trimmed); empty when the answer is not usable.
    int ReadTextArea(const QString& opText, int area, QString& text);
    // A one-register area; 0 unless the answer holds exactly 2 bytes (`exact` tells which).
    int ReadRegister16(const QString& opText, int area, uint16_t& value, bool* exact = nullptr);
    template <typename R>
    int ReadParam(const QString& opText, int area, R& rec);
    template <typename R>
    int WriteParam(const QString& opText, int area, const R& rec);
    // The area of system A or B.
    static int SystemArea(int system, int areaA, int areaB);
    void ShowArchProgress(qint64 startMs, unsigned done, unsigned left);
    void DecodeArchAnswer(const ModBus::CMBFrameAnswerBase& answer, QByteArray& collect) const;

    COperationContext* m_ctx;
    const CParamTaskIO& m_task;
    CChannelIOBase* m_conn;
    uint8_t m_type_dev;
    // When the last answer was complete; empty before the first.
    std::optional<std::chrono::steady_clock::time_point> m_answerEnd;
};
