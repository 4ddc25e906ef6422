/*
 * Builds a map from port numbers to device paths. FromSystem first adds the ports the system
 * lists, numbered by their names, and then adds the settings entries. A settings entry replaces a
 * system port of the same number, because Add assigns into the map. Names and Numbers read the map
 * in ascending key order. The static helpers turn device names and "COM<n>" names into numbers,
 * and SortPortNames orders a list of port names by those numbers.
 */
#include "link/serialportmap.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

namespace
{

const char* const SETTINGS_GROUP = "SerialPorts";

}  // namespace

CSerialPortMap CSerialPortMap::FromSystem()
{
    CSerialPortMap map;
    map.AddSystemPorts();
    QSettings settings(QStringLiteral("Xelbro-Tan"), QStringLiteral("DKS_RZK"));
    map.AddSettings(settings);
    return map;
}

void CSerialPortMap::AddSystemPorts()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
#ifdef Q_OS_WIN
        // On Windows only names of the form "COM<n>" get a number, and that name is also the path
        // opened. Elsewhere the number comes from the device name and the path is the full system
        // location, e.g. "/dev/ttyUSB0" becomes 33.
        const unsigned number = PortNumberFromName(info.portName());
        const QString path = info.portName();
#else
        const unsigned number = NumberOfDeviceName(info.portName());
        const QString path = info.systemLocation();
#endif
        // Ports whose names give no number (0) are left out of the map.
        if (number != 0)
            Add(number, path);
    }
}

void CSerialPortMap::AddSettings(QSettings& settings)
{
    settings.beginGroup(QString::fromLatin1(SETTINGS_GROUP));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        const unsigned number = PortNumberFromName(key);
        const QString path = settings.value(key).toString().trimmed();
        // A key that is not a valid port name, or a blank value, adds nothing; a valid entry
        // replaces a system port of the same number.
        if (number != 0 && !path.isEmpty())
            Add(number, path);
    }
    settings.endGroup();
}

void CSerialPortMap::Add(unsigned number, const QString& path)
{
    // Numbers outside 1 to MAX_PORT are dropped silently; adding a number twice keeps the last
    // path.
    if (number >= 1 && number <= MAX_PORT)
        m_ports[number] = path;
}

QString CSerialPortMap::PathOf(unsigned number) const
{
    const auto it = m_ports.find(number);
    return it == m_ports.end() ? QString() : it->second;
}

std::vector<unsigned> CSerialPortMap::Numbers() const
{
    std::vector<unsigned> numbers;
    for (const auto& [number, path] : m_ports)
        numbers.push_back(number);
    return numbers;
}

QStringList CSerialPortMap::Names() const
{
    QStringList names;
    for (const auto& [number, path] : m_ports)
        names << PortName(number);
    return names;
}

unsigned CSerialPortMap::NumberOfDeviceName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^tty(S|USB|ACM)(\\d{1,3})$"));
    // Only the file name part is matched, so "/dev/ttyS1" and "ttyS1" both give 2.
    const QRegularExpressionMatch match = pattern.match(QFileInfo(name).fileName());
    if (!match.hasMatch())
        return 0;
    const unsigned index = match.captured(2).toUInt();
    const QString kind = match.captured(1);
    const unsigned base = kind == QLatin1String("S") ? 1 : kind == QLatin1String("USB") ? 33 : 65;
    // Each kind has 32 numbers of its own.
    if (index >= 32 && base != 65)
        return 0;
    // E.g. "ttyUSB2": base 33 plus index 2 gives 35. ttyS and ttyUSB stop at index 31, while
    // ttyACM runs up to index 190 (number 255), and any higher index gives 0.
    const unsigned number = base + index;
    return number <= MAX_PORT ? number : 0;
}

unsigned CSerialPortMap::PortNumberFromName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.size() < 4 || !trimmed.startsWith(QLatin1String("COM")))
        return 0;
    const QString digits = trimmed.mid(3);
    // Only plain digits may follow "COM", so "COM 3" or "COM3a" give 0; leading zeros pass, and
    // "COM007" gives 7.
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const unsigned number = digits.toUInt(&ok);
    return ok && number >= 1 && number <= MAX_PORT ? number : 0;
}

QString CSerialPortMap::PortName(unsigned number)
{
    return QStringLiteral("COM%1").arg(number);
}

QStringList SortPortNames(const QStringList& names)
{
    QStringList sorted = names;
    // Insertion sort: equal numbers keep their order.
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const QString item = sorted[i];
        const unsigned number = CSerialPortMap::PortNumberFromName(item);
        qsizetype j = i;
        // Names that are not port names count as 0 and gather at the front; e.g. {"COM10", "x",
        // "COM2"} becomes {"x", "COM2", "COM10"}.
        while (j > 0 && CSerialPortMap::PortNumberFromName(sorted[j - 1]) > number) {
            sorted[j] = sorted[j - 1];
            --j;
        }
        sorted[j] = item;
    }
    return sorted;
}

QStringList ListSerialPorts()
{
    // A new map is built on each call, so the list follows the ports and settings of that moment.
    return CSerialPortMap::FromSystem().Names();
}
