#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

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

    COperationContext* m_ctx;
    const CParamTaskIO& m_task;
    CChannelIOBase* m_conn;
    uint8_t m_type_dev;
};
