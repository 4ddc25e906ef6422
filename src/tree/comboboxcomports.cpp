/*
 * A combo box of the serial ports present on the machine, and a watcher that signals on a timer
 * when that set changes. Both take their list from PresentPorts. It uses a port map from one
 * process-wide source that can be replaced, or the system's map when none is set, and on hosts
 * other than Windows keeps only ports whose device path exists. The combo rebuilds its list with
 * signals blocked and keeps a requested port selected when that port is present.
 */
#include "tree/comboboxcomports.h"

#include "link/serialportmap.h"

#include <QFileInfo>

namespace {

CComboBoxCOMports::PortMapSource& MapSource()
{
    // A function-local static shared by every combo box and watcher. It stays empty until
    // SetPortMapSource is called.
    static CComboBoxCOMports::PortMapSource source;
    return source;
}

} // namespace

CComboBoxCOMports::CComboBoxCOMports(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void CComboBoxCOMports::SetPortMapSource(PortMapSource source)
{
    MapSource() = std::move(source);
}

QStringList CComboBoxCOMports::PresentPorts()
{
    const CSerialPortMap map = MapSource() ? MapSource()() : CSerialPortMap::FromSystem();
    QStringList names;
    for (const unsigned number : map.Numbers()) {
#ifndef Q_OS_WIN
        if (!QFileInfo::exists(map.PathOf(number)))
            continue;
#endif
        names << CSerialPortMap::PortName(number);
    }
    return names;
}

void CComboBoxCOMports::FillPorts(const QString& select)
{
    // Signals are blocked so that clearing, refilling and reselecting emit no change
    // notifications.
    const QSignalBlocker quiet(this);
    clear();
    addItems(PresentPorts());
    const int index = findText(select, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // If the requested name is missing, the first item is selected. For example, asking for COM3
    // when only COM1 is present selects COM1. An empty list leaves index -1 and disables the box.
    setCurrentIndex(index >= 0 ? index : (count() > 0 ? 0 : -1));
    setEnabled(count() > 0);
}

void CComboBoxCOMports::RefreshPorts()
{
    FillPorts(currentText());
}

void CComboBoxCOMports::SelectPort(unsigned number)
{
    const QString name = CSerialPortMap::PortName(number);
    // An empty box is filled first, with the requested port selected if it is present.
    if (count() == 0) {
        FillPorts(name);
        return;
    }
    const int index = findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    else if (currentIndex() < 0)
        setCurrentIndex(0);
}

unsigned CComboBoxCOMports::GetSelPortNum() const
{
    // No selection yields 0.
    return currentIndex() < 0 ? 0 : CSerialPortMap::PortNumberFromName(currentText());
}

CSerialPortWatcher::CSerialPortWatcher(QObject* parent, int intervalMs)
    : QObject(parent), m_ports(CComboBoxCOMports::PresentPorts())
{
    connect(&m_timer, &QTimer::timeout, this, &CSerialPortWatcher::Rescan);
    m_timer.start(intervalMs);
}

void CSerialPortWatcher::Rescan()
{
    QStringList ports = CComboBoxCOMports::PresentPorts();
    // The comparison is order-sensitive, so the same ports listed in another order also emit
    // PortsChanged.
    if (ports == m_ports)
        return;
    m_ports = std::move(ports);
    emit PortsChanged();
}
