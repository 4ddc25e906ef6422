/*
 * Carries every exchange of CDeviceIO_RZK. The constructor tags the connection's traffic with the
 * device name, model and framing. Transact writes the request frame, and ReceiveAnswer collects
 * bytes until the framing says the answer is complete or the line falls silent. CheckAnswer turns
 * an exception answer into its text. Every attempt stamps m_answerEnd, from which Pause counts.
 * Errors go to the context as its last error text and are dropped when there is no context.
 */
#include "device/deviceio_rzk.h"

#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "link/channelio.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"

CDeviceIO_RZK::CDeviceIO_RZK(COperationContext* ctx, const CParamTaskIO& task,
                             CChannelIOBase* conn, int type_dev)
    : m_ctx(ctx), m_task(task), m_conn(conn), m_type_dev(static_cast<uint8_t>(type_dev))
{
    if (m_conn)
        m_conn->SetFrameSource(FrameSourceOf(task, type_dev));
}

SFrameSource CDeviceIO_RZK::FrameSourceOf(const CParamTaskIO& task, int type_dev)
{
    SFrameSource source;
    // For example, serial number 1234 gives the model name followed by "№ 1234".
    source.device = task.ser_num.isEmpty() ? GetDevTypeName(type_dev)
                                           : QStringLiteral("%1 № %2").arg(GetDevTypeName(type_dev), task.ser_num);
    source.model = type_dev;
    source.mode = task.modbus_mode;
    return source;
}

bool CDeviceIO_RZK::IsRunning() const
{
    return m_ctx == nullptr || m_ctx->IsRunning();
}

void CDeviceIO_RZK::ReportError(const QString& text) const
{
    if (m_ctx)
        m_ctx->SetLastErrorText(text);
}

int CDeviceIO_RZK::Transact(const ModBus::CMBFrameBase* request,
                            ModBus::CMBFrameAnswerBase* answer)
{
    // These cases return 0 without any error text.
    if (!request || !answer || !m_conn || !m_conn->IsOpen())
        return 0;
    // The answer comes in the framing of the request.
    answer->SetMode(request->GetMode());
    const std::vector<uint8_t>& frame = request->Frame();

    // cnt_rep counts repeats, not attempts: 2 gives three attempts.
    const int attempts = static_cast<int>(m_task.cnt_rep) + 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (m_ctx)
            m_ctx->PassGate();
        // Checked before each attempt, so a stop ends the loop without sending again.
        if (!IsRunning())
            return 0;
        // Whatever came after the end of an earlier answer is no part of this one.
        if (m_conn->AnswerEndsAtLength())
            m_conn->DiscardInput();
        if (!m_conn->Write(frame.data(), static_cast<unsigned>(frame.size())))
            return 0;

        QByteArray received;
        const int answered = ReceiveAnswer(received);
        // Stamped after every attempt, answered or not, so the pause after a success counts from
        // the end of that answer.
        m_answerEnd = std::chrono::steady_clock::now();
        if (answered) {
            if (answer->ParseAnswer(received))
                return CheckAnswer(answer);
            ReportError(QStringLiteral("Неверная CRC принятого пакета."));
        }
        // No draining after the last attempt or once the operation stops.
        if (attempt == attempts || !IsRunning())
            break;
        // Let the rest of a late or broken answer arrive and drop it before trying again.
        if (m_conn->WaitAnswer(1)) {
            QByteArray stray;
            // The result is ignored: these bytes only need to be gone so they cannot be taken as
            // the start of the next answer.
            ReceiveAnswer(stray);
        }
    }
    return 0;
}

int CDeviceIO_RZK::ReceiveAnswer(QByteArray& bytes)
{
    bytes.clear();
    if (!IsRunning() || !m_conn)
        return 0;
    const int mode = m_task.modbus_mode;
    const auto end = m_conn->ReceiveBytes(
        bytes, [mode](const QByteArray& received) { return ModBus::IsCompleteAnswer(mode, received); },
        [mode](const QByteArray& received) { return ModBus::AnswerLength(mode, received); });
    if (!IsRunning())
        return 0;
    switch (end) {
    case CChannelIOBase::EReceiveEnd::Complete:
    // Silence counts as an answer: the bytes collected so far go to ParseAnswer, which decides
    // whether they form a frame. Clearing the text drops the report of an earlier failed attempt.
    case CChannelIOBase::EReceiveEnd::Silence:
        ReportError(QString());
        return 1;
    case CChannelIOBase::EReceiveEnd::Nothing:
        ReportError(QStringLiteral("Нет ответа от прибора..."));
        return 0;
    case CChannelIOBase::EReceiveEnd::Failed:
        // Failed returns 0 and sets no text of its own.
        break;  // the connection has reported why, or the operation stops
    }
    return 0;
}

int CDeviceIO_RZK::CheckAnswer(const ModBus::CMBFrameAnswerBase* answer)
{
    // A null or undecoded answer is reported the same way.
    if (!answer || !answer->IsValid()) {
        ReportError(QStringLiteral("Буфер не содержит пакет ModBus."));
        return 0;
    }
    if (answer->IsNormal())
        return 1;
    ReportError(ExceptionText(answer->GetExceptionCode()));
    return 0;
}

QString CDeviceIO_RZK::ExceptionText(uint8_t code)
{
    switch (code) {
    case 0: return QStringLiteral("Несуществующий код результата - 0.");
    case 1: return QStringLiteral("Недействительная функция");
    case 2: return QStringLiteral("Недействительный адрес");
    case 3: return QStringLiteral("Недействительное значение данных");
    case 4: return QStringLiteral("Ошибка в устройстве");
    case 5: return QStringLiteral("Запрос принят и выполняется долговременная операция");
    case 6: return QStringLiteral("Устройство занято");
    case 7: return QStringLiteral("Функция программирования не может быть выполнена");
    case 8: return QStringLiteral("Ошибка памяти");
    case 10: return QStringLiteral("Путь к устройству не доступен");
    case 11: return QStringLiteral("Конечное устройство не доступно");
    // Codes 9 and above 11 are not in the table and show their number here.
    default: return QStringLiteral("Неизвестный код результата: %1").arg(code);
    }
}
