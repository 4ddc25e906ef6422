#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QSettings;

// Serial ports by number, as the program names them ("COM%u"). On Windows the number is
// the port's own; on Linux each port the system lists gets a stable number by its device
// name (ttyS<k> -> COM<k+1>, ttyUSB<k> -> COM<k+33>, ttyACM<k> -> COM<k+65>), and the
// per-user settings section "SerialPorts" (values "COM<n>" = device path) adds entries or
// overrides them, so a pseudo-terminal or a udev link can serve as a COM port.
class CSerialPortMap
{
public:
    static constexpr unsigned MAX_PORT = 255;

    // The system's ports plus the "SerialPorts" section of QSettings("Xelbro-Tan",
    // "DKS_RZK").
    static CSerialPortMap FromSystem();
    // The ports the system lists, numbered by their names.
    void AddSystemPorts();
    // Entries of the "SerialPorts" group of the given settings; they win over the system's.
    void AddSettings(QSettings& settings);

    void Add(unsigned number, const QString& path);
    // Device path of a port number; empty when there is no such port.
    QString PathOf(unsigned number) const;
    // Port numbers in ascending order.
    std::vector<unsigned> Numbers() const;
    // "COM1", "COM2", "COM10", ... in ascending order.
    QStringList Names() const;

    // Number of a system device name ("ttyUSB0" -> 33, "/dev/ttyS1" -> 2); 0 for others.
    static unsigned NumberOfDeviceName(const QString& name);
    // Number of a port name: trimmed, "COM" and 1 to 255 with nothing after; else 0.
    static unsigned PortNumberFromName(const QString& name);
    static QString PortName(unsigned number);

private:
    std::map<unsigned, QString> m_ports;
};

// Port names sorted by port number ascending, stable (names without a number keep their
// order at the front, as number 0).
QStringList SortPortNames(const QStringList& names);

// The serial ports of the machine, "COM%u", in ascending port number.
QStringList ListSerialPorts();
