/*
 * Reads and writes the line settings and answer timeout inside a network record, formats them, and
 * builds the list of settings a scan tries. Serial and modem networks keep speed, parity and
 * timeout in their own port group, which SerialGroup finds. TCP/IP has only its timeout in its own
 * group, and the framing lives on the record itself.
 */
#include "operations/linesettings.h"

#include "link/serialspeeds.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsSerialKind(int kind)
{
    return kind == CONNECT_COM || kind == CONNECT_MODEM;
}

const CChannelParamCOM* SerialGroup(const _PARAM_NET_DEV& net)
{
    if (net.type_connect == CONNECT_COM)
        return &net.com;
    if (net.type_connect == CONNECT_MODEM)
        return &net.modem;
    return nullptr;
}

CChannelParamCOM* SerialGroup(_PARAM_NET_DEV& net)
{
    // The non-const overload reuses the const lookup and drops const from the result, because the
    // record passed in is not const.
    return const_cast<CChannelParamCOM*>(SerialGroup(static_cast<const _PARAM_NET_DEV&>(net)));
}

// The values of a list with `own` moved to the front (added when the list lacks it).
template <typename T>
std::vector<T> OwnFirst(std::vector<T> values, T own)
{
    // Example: {9600, 19200, 38400} with own value 19200 gives {19200, 9600, 38400}. An own value
    // not in the list is put in front, making the list one longer.
    values.erase(std::remove(values.begin(), values.end(), own), values.end());
    values.insert(values.begin(), own);
    return values;
}

}  // namespace

bool operator==(const SLineSettings& a, const SLineSettings& b)
{
    // Framing is compared only as RTU or not, so modes 1 and 2 count as equal.
    return a.baud == b.baud && a.paritet == b.paritet && (a.modbus_mode != 0) == (b.modbus_mode != 0);
}

SLineSettings NetLineSettings(const _PARAM_NET_DEV& net)
{
    SLineSettings s;
    s.modbus_mode = net.modbus_mode != 0 ? 1 : 0;
    if (const CChannelParamCOM* com = SerialGroup(net)) {
        s.baud = com->baud;
        s.paritet = com->paritet;
    }
    return s;
}

void SetNetLineSettings(_PARAM_NET_DEV& net, const SLineSettings& settings)
{
    net.modbus_mode = settings.modbus_mode != 0 ? 1 : 0;
    if (CChannelParamCOM* com = SerialGroup(net)) {
        com->baud = settings.baud;
        com->paritet = settings.paritet;
    }
}

QString LineSettingsText(const SLineSettings& settings)
{
    static const QString parities[] = {QStringLiteral("Нет"), QStringLiteral("Нечет"), QStringLiteral("Чет"),
                                       QStringLiteral("Маркер"), QStringLiteral("Пробел")};
    const QString mode = settings.modbus_mode != 0 ? QStringLiteral("RTU") : QStringLiteral("ASCII");
    if (settings.baud == 0)
        return mode;
    // A parity beyond the five names is shown as its number.
    const QString parity = settings.paritet < std::size(parities) ? parities[settings.paritet] : QString::number(settings.paritet);
    return QStringLiteral("%1 бит/с, %2, %3").arg(settings.baud).arg(parity, mode);
}

uint32_t NetAnswerTimeout(const _PARAM_NET_DEV& net)
{
    if (const CChannelParamCOM* com = SerialGroup(net))
        return com->del_answ;
    return net.type_connect == CONNECT_TCPIP ? net.tcpip.del_answ : 0;
}

void SetNetAnswerTimeout(_PARAM_NET_DEV& net, uint32_t ms)
{
    if (CChannelParamCOM* com = SerialGroup(net))
        com->del_answ = ms;
    else if (net.type_connect == CONNECT_TCPIP)
        net.tcpip.del_answ = ms;
}

std::vector<SLineSettings> ScanSettingsOrder(const _PARAM_NET_DEV& net, bool sweep)
{
    const SLineSettings own = NetLineSettings(net);
    if (!sweep || !IsSerialKind(net.type_connect))
        return {own};
    const std::vector<uint32_t>& offered = net.type_connect == CONNECT_MODEM ? ModemSpeeds() : ComSpeeds();
    const std::vector<uint32_t> speeds = OwnFirst(offered, own.baud);
    const std::vector<uint8_t> parities = OwnFirst<uint8_t>({0, 1, 2}, own.paritet);
    const std::vector<int> modes = OwnFirst<int>({1, 0}, own.modbus_mode);
    std::vector<SLineSettings> order;
    // Example: a network on 9600, even parity and RTU with speeds {9600, 19200} starts
    // 9600/Чет/RTU, 19200/Чет/RTU, then 9600/Нет/RTU. All twelve combinations follow, and every
    // RTU entry comes before any ASCII one.
    for (const int mode : modes)
        for (const uint8_t parity : parities)
            for (const uint32_t baud : speeds)
                order.push_back({baud, parity, mode});
    return order;
}

uint32_t SuggestAnswerTimeout(double slowestMs)
{
    const double triple = std::max(0.0, slowestMs) * 3.0;
    // Example: 120 ms triples to 360, and 7.2 steps of 50 round up to 8, giving 400 ms; 20 ms
    // gives 100 through the floor. The tiny subtraction keeps an exact multiple such as 300 from
    // rounding up to 350 through floating-point error.
    const auto rounded = static_cast<uint32_t>(std::ceil(triple / 50.0 - 1e-9)) * 50u;
    return std::max<uint32_t>(rounded, 100u);
}

QString AnswerTimeoutQuestion(const _PARAM_NET_DEV& net, uint32_t suggested)
{
    return QStringLiteral("Установить для сети \"%1\" время ожидания ответа %2 мс (сейчас %3 мс)?")
        .arg(net.name)
        .arg(suggested)
        .arg(NetAnswerTimeout(net));
}
