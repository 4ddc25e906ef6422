/*
 * Turns one captured line frame into display text. DecodeFrame fills in time, direction and pause,
 * then works by frame kind: Modbus requests and answers go to DescribeModbus, which strips the RTU
 * or ASCII framing with TakeAdu, judges the checksum and completeness, and passes the frame to
 * DescribeRequest or DescribeAnswer. An answer is read against the bytes of its own request,
 * because a register read answer carries no start register. Register blocks and archive records
 * are named through the frameblockfields functions, and FrameHeadLine and FrameTextLines join the
 * resulting SFrameText into lines.
 */
#include "device/framedecoder.h"

#include "device/deviceio_rzk.h"
#include "device/frameblockfields.h"
#include "link/channeliomodem.h"
#include "link/mbframe.h"

namespace
{

// Modbus function codes for read holding registers, write multiple registers and read file record;
// FunctionName shows any other code by its number only.
constexpr uint8_t FN_READ_REGISTERS = 3;
constexpr uint8_t FN_WRITE_REGISTERS = 16;
constexpr uint8_t FN_READ_FILE_RECORD = 20;

// The frame's bytes between address and checksum taken out of its framing.
struct SAdu
{
    QByteArray bytes;     // address, function, data, checksum (ASCII: the LRC byte)
    bool ascii = false;
    bool checksumOk = false;
    bool whole = false;   // as long as its own header says (RTU) or ended by CR LF (ASCII)
    size_t expected = 0;  // the length the header announces, in the framing's characters (0: unknown)
};

// Reads a big-endian word, the Modbus byte order; the caller keeps offset + 1 inside the array.
uint16_t U16(const QByteArray& b, int offset)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(b[offset]) << 8) | static_cast<uint8_t>(b[offset + 1]));
}

// For ASCII, the hex between ':' and CR LF is decoded with an odd trailing digit dropped, and the
// LRC byte is checked only once CR LF has arrived. RTU bytes are kept as they are, and their CRC
// sits low byte first in the last two bytes. `answer` asks for the length the header announces;
// requests leave `expected` at 0.
SAdu TakeAdu(const QByteArray& bytes, bool answer)
{
    SAdu adu;
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (bytes.startsWith(':')) {
        adu.ascii = true;
        const int end = bytes.indexOf("\r\n");
        adu.whole = end > 0;
        const QByteArray hex = bytes.mid(1, adu.whole ? end - 1 : -1);
        adu.bytes = QByteArray::fromHex(hex.left(hex.size() & ~1));
        if (adu.bytes.size() >= 2) {
            const auto* a = reinterpret_cast<const uint8_t*>(adu.bytes.constData());
            adu.checksumOk = adu.whole && ModBus::LRC(a, static_cast<size_t>(adu.bytes.size() - 1)) == a[adu.bytes.size() - 1];
        }
        if (answer)
            adu.expected = ModBus::AnswerLength(ModBus::MODE_ASCII, bytes);
        return adu;
    }
    adu.bytes = bytes;
    if (bytes.size() >= 4) {
        const uint16_t crc = ModBus::CRC16(raw, static_cast<size_t>(bytes.size() - 2));
        adu.checksumOk = raw[bytes.size() - 2] == (crc & 0xFF) && raw[bytes.size() - 1] == (crc >> 8);
    }
    adu.expected = answer ? ModBus::RtuAnswerLength(raw, static_cast<size_t>(bytes.size())) : 0;
    // With no announced length, an RTU frame counts as whole only when its CRC matches; otherwise
    // it is whole once it holds at least the announced bytes, whatever its CRC.
    adu.whole = adu.expected == 0 ? adu.checksumOk : static_cast<size_t>(bytes.size()) >= adu.expected;
    return adu;
}

// The data between function and checksum.
QByteArray Pdu(const SAdu& adu)
{
    // The ADU ends in one LRC byte for ASCII and two CRC bytes for RTU. Example: the RTU request
    // 01 03 00 64 00 10 plus CRC is 8 bytes and gives 00 64 00 10; a frame with nothing past the
    // function gives an empty array.
    const int checksum = adu.ascii ? 1 : 2;
    return adu.bytes.size() > 2 + checksum ? adu.bytes.mid(2, adu.bytes.size() - 2 - checksum) : QByteArray();
}

QString FunctionName(uint8_t function)
{
    switch (function) {
    case FN_READ_REGISTERS: return QStringLiteral("чтение регистров");
    case FN_WRITE_REGISTERS: return QStringLiteral("запись регистров");
    case FN_READ_FILE_RECORD: return QStringLiteral("чтение записей файла");
    default: return QStringLiteral("функция %1").arg(function);
    }
}

QString RangeText(uint16_t start, uint16_t count)
{
    // Counts 0 and 1 both show a single register; start 100 with count 16 gives "регистры 100…115
    // (16)".
    return count <= 1 ? QStringLiteral("регистр %1").arg(start)
                      : QStringLiteral("регистры %1…%2 (%3)").arg(start).arg(start + count - 1).arg(count);
}

QString WithBlock(const QString& text, int model, uint16_t start, uint16_t count)
{
    const QString block = RegisterBlockName(model, start, count);
    // The block name is appended only when the range matches a known block of the model.
    return block.isEmpty() ? text : text + QStringLiteral(": ") + block;
}

struct SFileRequest
{
    uint16_t file = 0;
    uint16_t length = 0;
    QList<uint16_t> records;
};

// A file record request is a byte count followed by 7-byte sub-requests: reference type, file,
// record number and length. Every record number is collected, while file and length keep the
// values of the last sub-request. A trailing piece shorter than 7 bytes is ignored. Example: byte
// count 14 gives sub-requests at offsets 1 and 8.
SFileRequest ParseFileRequest(const QByteArray& pdu)
{
    SFileRequest request;
    for (int at = 1; at + 7 <= pdu.size(); at += 7) {
        request.file = U16(pdu, at + 1);
        request.records << U16(pdu, at + 3);
        request.length = U16(pdu, at + 5);
    }
    return request;
}

// Needs adu.bytes to hold at least address and function; DescribeModbus checks this before
// calling.
void DescribeRequest(const SAdu& adu, int model, SFrameText& text)
{
    const auto function = static_cast<uint8_t>(adu.bytes[1]);
    const QByteArray pdu = Pdu(adu);
    text.summary = QStringLiteral("адрес %1, %2").arg(static_cast<uint8_t>(adu.bytes[0])).arg(FunctionName(function));
    if ((function == FN_READ_REGISTERS || function == FN_WRITE_REGISTERS) && pdu.size() >= 4) {
        const uint16_t start = U16(pdu, 0);
        const uint16_t count = U16(pdu, 2);
        text.summary += QStringLiteral(", ") + RangeText(start, count);
        // A write request carries its byte count at PDU offset 4 and the register values after it;
        // these values are decoded into block fields.
        if (function == FN_WRITE_REGISTERS && pdu.size() >= 5) {
            text.summary += QStringLiteral(", байт %1").arg(static_cast<uint8_t>(pdu[4]));
            text.fields = RegisterBlockFields(model, start, count, pdu.mid(5));
        }
        text.summary = WithBlock(text.summary, model, start, count);
    } else if (function == FN_READ_FILE_RECORD) {
        const SFileRequest request = ParseFileRequest(pdu);
        // A request with no complete sub-request adds nothing past the function name.
        if (!request.records.isEmpty())
            text.summary += QStringLiteral(", файл %1, записи %2…%3 (%4 по %5 рег.): архив")
                                .arg(request.file)
                                .arg(request.records.front())
                                .arg(request.records.back())
                                .arg(request.records.size())
                                .arg(request.length);
    }
}

void DescribeAnswer(const SAdu& adu, const QByteArray& requestBytes, int model, SFrameText& text)
{
    const auto rawFunction = static_cast<uint8_t>(adu.bytes[1]);
    // Exception answers set bit 0x80 on the function code; masking it keeps the function name
    // readable.
    const auto function = static_cast<uint8_t>(rawFunction & 0x7F);
    const QByteArray pdu = Pdu(adu);
    text.summary = QStringLiteral("адрес %1, %2").arg(static_cast<uint8_t>(adu.bytes[0])).arg(FunctionName(function));
    if (rawFunction & 0x80) {
        // A missing exception code is shown as 0.
        const uint8_t code = adu.bytes.size() > 2 ? static_cast<uint8_t>(adu.bytes[2]) : 0;
        text.summary += QStringLiteral(", исключение %1: %2").arg(code).arg(CDeviceIO_RZK::ExceptionText(code));
        return;
    }
    // The request is reparsed without an expected length; if it is shorter than address and
    // function, its PDU stays empty.
    const SAdu request = TakeAdu(requestBytes, false);
    const QByteArray requestPdu = request.bytes.size() >= 2 ? Pdu(request) : QByteArray();
    // A write answer echoes start and count, so it is described from its own bytes.
    if (function == FN_WRITE_REGISTERS && pdu.size() >= 4) {
        text.summary += QStringLiteral(", записано: ") + RangeText(U16(pdu, 0), U16(pdu, 2));
        text.summary = WithBlock(text.summary, model, U16(pdu, 0), U16(pdu, 2));
        return;
    }
    if (pdu.isEmpty())
        return;
    const auto byteCount = static_cast<uint8_t>(pdu[0]);
    text.summary += QStringLiteral(", байт %1").arg(byteCount);
    // A read answer holds only a byte count and data, so the range comes from the paired request,
    // and only when that request was a register read too; otherwise only the byte count is shown.
    if (function == FN_READ_REGISTERS && requestPdu.size() >= 4 && request.bytes.size() >= 2
        && static_cast<uint8_t>(request.bytes[1]) == FN_READ_REGISTERS) {
        const uint16_t start = U16(requestPdu, 0);
        const uint16_t count = U16(requestPdu, 2);
        text.summary = WithBlock(text.summary, model, start, count);
        // mid takes at most the bytes that arrived, so a short answer yields fewer bytes than the
        // block size.
        text.fields = RegisterBlockFields(model, start, count, pdu.mid(1, byteCount));
    } else if (function == FN_READ_FILE_RECORD) {
        QList<QByteArray> records;
        // Each sub-response is a length byte, a reference type byte and length − 1 data bytes.
        // Example: PDU 0A 09 06 plus eight data bytes gives one 8-byte record from offset 3, after
        // which at = 11 reaches 1 + byteCount and the walk ends. A zero length stops the walk,
        // since mid with −1 would take the rest of the PDU.
        for (int at = 1; at + 2 <= pdu.size() && at < 1 + byteCount;) {
            const auto length = static_cast<uint8_t>(pdu[at]);
            if (length < 1)
                break;
            records << pdu.mid(at + 2, length - 1);
            at += 1 + length;
        }
        text.summary += QStringLiteral(", записей %1").arg(records.size());
        const bool fromArchive = request.bytes.size() >= 2 && static_cast<uint8_t>(request.bytes[1]) == FN_READ_FILE_RECORD;
        // Record numbers come from the paired file request; for any other request an empty list is
        // passed.
        text.fields = ArchiveRecordLines(model, fromArchive ? ParseFileRequest(requestPdu).records : QList<uint16_t>(), records);
    }
}

QString HexText(const QByteArray& bytes)
{
    // Gives uppercase bytes separated by blanks, such as "01 03 00 64".
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

QString CharText(const QByteArray& bytes)
{
    QString text;
    // CR and LF are shown as \r and \n, printable ASCII as itself, and every other byte as \x with
    // two hex digits, so a modem dialogue stays on one line.
    for (const char c : bytes) {
        switch (c) {
        case '\r': text += QStringLiteral("\\r"); break;
        case '\n': text += QStringLiteral("\\n"); break;
        default:
            if (static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F)
                text += QLatin1Char(c);
            else
                text += QStringLiteral("\\x%1").arg(static_cast<uint8_t>(c), 2, 16, QLatin1Char('0'));
        }
    }
    return text;
}

QString SilenceText(int64_t us)
{
    // A pause of 0 or less gives an empty text; 12500 µs gives "12.5 мс".
    if (us <= 0)
        return {};
    return QStringLiteral("%1 мс").arg(static_cast<double>(us) / 1000.0, 0, 'f', 1);
}

void DescribeModbus(const SLinkFrame& frame, SFrameText& text)
{
    const bool answer = frame.kind == EFrameKind::Answer;
    const SAdu adu = TakeAdu(frame.bytes, answer);
    text.bytes = adu.ascii ? CharText(frame.bytes) : HexText(frame.bytes);
    const QString sum = adu.ascii ? QStringLiteral("LRC") : QStringLiteral("CRC");
    QStringList verdict;
    // A truncated answer replaces the checksum verdict: it is not whole and is shorter than the
    // announced length, as in 5 of 37 bytes. For ASCII, both numbers count characters of the raw
    // frame.
    if (answer && !adu.whole && adu.expected > static_cast<size_t>(frame.bytes.size()))
        verdict << QStringLiteral("ответ оборван: %1 из %2 байт").arg(frame.bytes.size()).arg(adu.expected);
    else
        verdict << sum + (adu.checksumOk ? QStringLiteral(" верна") : QStringLiteral(" неверна"));
    if (frame.end == EFrameEnd::Silence)
        verdict << QStringLiteral("конец по паузе");
    else if (frame.end == EFrameEnd::Broken)
        verdict << QStringLiteral("приём прерван");
    text.verdict = verdict.join(QStringLiteral(", "));
    // Without address and function, the describers would index past the end, so only bytes and
    // verdict are shown.
    if (adu.bytes.size() < 2)
        return;
    if (answer)
        DescribeAnswer(adu, frame.request, frame.source.model, text);
    else
        DescribeRequest(adu, frame.source.model, text);
}

}  // namespace

SFrameText DecodeFrame(const SLinkFrame& frame)
{
    SFrameText text;
    text.time = frame.time.toString(QStringLiteral("HH:mm:ss.zzz"));
    // Stray bytes get "×" whatever their direction.
    text.direction = frame.kind == EFrameKind::Stray ? QStringLiteral("×") : frame.IsSent() ? QStringLiteral("→") : QStringLiteral("←");
    text.silence = SilenceText(frame.silenceUs);
    switch (frame.kind) {
    case EFrameKind::Request:
    case EFrameKind::Answer:
        // A request or answer that ended with Nothing shows only the missing answer, without bytes
        // or checksum.
        if (frame.end == EFrameEnd::Nothing) {
            text.verdict = QStringLiteral("нет ответа");
            break;
        }
        DescribeModbus(frame, text);
        break;
    case EFrameKind::Stray:
        text.bytes = HexText(frame.bytes);
        text.verdict = QStringLiteral("лишние байты отброшены (%1)").arg(frame.bytes.size());
        break;
    case EFrameKind::ModemCommand:
        text.bytes = CharText(frame.bytes);
        text.summary = QStringLiteral("команда модему");
        break;
    case EFrameKind::ModemReply:
        text.bytes = CharText(frame.bytes);
        if (frame.end == EFrameEnd::Nothing)
            text.verdict = QStringLiteral("нет ответа");
        else
            text.summary = QStringLiteral("модем: ") + CChannelIOModem::ClassifyModemReply(frame.bytes).text;
        break;
    }
    return text;
}

QString FrameHeadLine(const SFrameText& text, bool hexOnly)
{
    QStringList parts{text.time, text.direction};
    if (!text.silence.isEmpty())
        parts << QStringLiteral("+") + text.silence;
    if (!text.bytes.isEmpty())
        parts << text.bytes;
    // hexOnly drops verdict and summary; the pause is shown with a leading "+".
    if (!hexOnly) {
        if (!text.verdict.isEmpty())
            parts << QStringLiteral("[") + text.verdict + QStringLiteral("]");
        if (!text.summary.isEmpty())
            parts << text.summary;
    }
    return parts.join(QLatin1Char(' '));
}

QStringList FrameTextLines(const SFrameText& text, bool hexOnly)
{
    QStringList lines{FrameHeadLine(text, hexOnly)};
    // In hexOnly mode the fields are left out entirely.
    if (!hexOnly)
        for (const QString& field : text.fields)
            lines << QStringLiteral("    ") + field;
    return lines;
}
