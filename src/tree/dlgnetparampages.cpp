/*
 * Builds the network dialog's settings pages on a base that appends labelled rows to a grid and
 * forwards every list or edit change as Changed. The serial base holds port, speed, parity, stop
 * bits and two timeouts, shaped by an SLayout of offered speeds and limits; the COM and modem
 * pages map stop bits their own way, and the modem page adds a ring timeout and a phone number.
 * Load fills the widgets from a settings group, IsComplete checks the text, and Store writes it
 * back.
 */
#include "tree/dlgnetparampages.h"

#include "link/channelparam.h"
#include "link/serialspeeds.h"
#include "tree/comboboxcomports.h"
#include "tree/dlgcommon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr qlonglong MAX_DELAY = 60000;
constexpr qlonglong MAX_MODEM_DELAY = 300000;

bool InRange(const QLineEdit* edit, qlonglong max)
{
    // The lower bound of 0 also rejects negative and non-numeric text.
    return ParseNumberText(edit->text(), 0, max).has_value();
}

template <typename T>
T EditValue(const QLineEdit* edit)
{
    // The value is cut to T's width; within the limits IsComplete checks, e.g. 60000 in uint16_t,
    // nothing is lost.
    return static_cast<T>(NumberTextValue(edit->text()));
}

} // namespace

CPageNetParam::CPageNetParam(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout)
{
    // Column 1 takes spare width; the stretch below the grid keeps the rows packed at the top.
    m_grid->setColumnStretch(1, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(m_grid);
    column->addStretch(1);
}

void CPageNetParam::AddRow(const QString& label, QWidget* field)
{
    // Each row goes below the rows added before it, so rows appear in call order.
    AddLabeledRows(m_grid, m_grid->rowCount(), {{label, field}});
}

QComboBox* CPageNetParam::AddList(const QString& label, const QString& name, const QStringList& items)
{
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->addItems(items);
    AddRow(label, list);
    connect(list, &QComboBox::currentIndexChanged, this, &CPageNetParam::Changed);
    return list;
}

CComboBoxCOMports* CPageNetParam::AddPortList(const QString& name)
{
    auto* list = new CComboBoxCOMports(this);
    list->setObjectName(name);
    AddRow(QStringLiteral("Номер порта"), list);
    connect(list, &QComboBox::currentIndexChanged, this, &CPageNetParam::Changed);
    return list;
}

QLineEdit* CPageNetParam::AddEdit(const QString& label, const QString& name, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    AddRow(label, edit);
    connect(edit, &QLineEdit::textChanged, this, &CPageNetParam::Changed);
    return edit;
}

CPageSerialParam::CPageSerialParam(const SLayout& layout, QWidget* parent)
    : CPageNetParam(parent), m_stopBits(nullptr), m_layout(layout), m_port(AddPortList(QStringLiteral("listPort")))
{
    QStringList bauds;
    // Speed rows follow m_layout.bauds in order, so a row index maps straight back into the
    // vector.
    for (const uint32_t baud : m_layout.bauds)
        bauds << QString::number(baud);
    m_baud = AddList(QStringLiteral("Скорость обмена"), QStringLiteral("listBaud"), bauds);
    m_parity = AddList(QStringLiteral("Вид паритета"), QStringLiteral("listParity"),
                       {QStringLiteral("Нет"), QStringLiteral("Нечет"), QStringLiteral("Чет")});
    m_stopBits = AddList(QStringLiteral("Число стоповых бит"), QStringLiteral("listStopBits"), m_layout.stopBits);
    m_delAnsw = AddEdit(QStringLiteral("Время ожидания ответа, мс"), QStringLiteral("editDelAnsw"), m_layout.delAnswLength);
    m_delBytesMax = AddEdit(QStringLiteral("Интервал между байтами, мс"), QStringLiteral("editDelBytesMax"), 5);
}

void CPageSerialParam::LoadSerial(const CChannelParamCOM& com)
{
    m_delAnsw->setText(QString::number(com.del_answ));
    m_delBytesMax->setText(QString::number(com.del_bytes_max));
    const auto baud = std::find(m_layout.bauds.begin(), m_layout.bauds.end(), com.baud);
    // A stored speed that is not offered shows row baudOther; e.g. on the COM page an unknown
    // speed shows row 3.
    m_baud->setCurrentIndex(baud == m_layout.bauds.end() ? m_layout.baudOther
                                                       : static_cast<int>(std::distance(m_layout.bauds.begin(), baud)));
    // Parity codes above 2 show the last row.
    m_parity->setCurrentIndex(std::min<int>(com.paritet, 2));
    m_port->SelectPort(com.num_com);
}

void CPageSerialParam::StoreSerial(CChannelParamCOM& com) const
{
    // 0 when no port is selected; IsSerialComplete refuses that case.
    com.num_com = static_cast<uint8_t>(m_port->GetSelPortNum());
    // An unselected list (index -1) falls back to the first speed instead of indexing out of
    // range.
    com.baud = m_layout.bauds[static_cast<std::size_t>(std::max(m_baud->currentIndex(), 0))];
    com.paritet = static_cast<uint8_t>(std::max(m_parity->currentIndex(), 0));
    com.del_answ = EditValue<uint32_t>(m_delAnsw);
    com.del_bytes_max = EditValue<uint16_t>(m_delBytesMax);
}

bool CPageSerialParam::IsSerialComplete() const
{
    return m_port->count() > 0 && m_port->GetSelPortNum() != 0 && InRange(m_delAnsw, m_layout.delAnswMax)
        && InRange(m_delBytesMax, MAX_DELAY);
}

CPageParamCOM::CPageParamCOM(QWidget* parent)
    : CPageSerialParam({ComSpeeds(), 3, {QStringLiteral("1"), QStringLiteral("2")}, 5, MAX_DELAY},
                       parent)
{
}

void CPageParamCOM::Load(const CChannelParamCOM& com)
{
    LoadSerial(com);
    // Only a stored 2 selects row "2"; every other value selects row "1".
    m_stopBits->setCurrentIndex(com.stop_bits == 2 ? 1 : 0);
}

void CPageParamCOM::Store(CChannelParamCOM& com) const
{
    StoreSerial(com);
    com.stop_bits = m_stopBits->currentIndex() == 1 ? 2 : 0;
}

CPageParamModem::CPageParamModem(QWidget* parent)
    : CPageSerialParam({ModemSpeeds(), 5,
                        {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, 6, MAX_MODEM_DELAY},
                       parent),
      m_delRing(AddEdit(QStringLiteral("Время ожидания соединения, мс"), QStringLiteral("editDelRing"), 6)),
      m_numTel(AddEdit(QStringLiteral("Номер телефона"), QStringLiteral("editNumTel"), 20))
{
}

void CPageParamModem::Load(const CChannelParamModem& modem)
{
    LoadSerial(modem);
    // Codes 0, 1, 2 select the rows in order; higher codes show the last row.
    m_stopBits->setCurrentIndex(std::min<int>(modem.stop_bits, 2));
    m_delRing->setText(QString::number(modem.del_ring));
    m_numTel->setText(modem.num_tel);
}

void CPageParamModem::Store(CChannelParamModem& modem) const
{
    StoreSerial(modem);
    modem.stop_bits = static_cast<uint8_t>(std::max(m_stopBits->currentIndex(), 0));
    modem.del_ring = EditValue<uint32_t>(m_delRing);
    // Stored trimmed, as IsComplete checks it for emptiness.
    modem.num_tel = m_numTel->text().trimmed();
}

bool CPageParamModem::IsComplete() const
{
    return IsSerialComplete() && InRange(m_delRing, MAX_MODEM_DELAY) && !m_numTel->text().trimmed().isEmpty();
}

CPageParamTCPIP::CPageParamTCPIP(QWidget* parent)
    : CPageNetParam(parent),
      m_ip(AddEdit(QStringLiteral("IP адрес или имя сервера"), QStringLiteral("editIp"), 0)),
      m_port(AddEdit(QStringLiteral("Номер порта"), QStringLiteral("editPort"), 5)),
      m_delOpen(AddEdit(QStringLiteral("Время ожидания соединения, мс"), QStringLiteral("editDelOpen"), 5)),
      m_delAnsw(AddEdit(QStringLiteral("Время ожидания ответа, мс"), QStringLiteral("editDelAnsw"), 5)),
      m_delBytesMax(AddEdit(QStringLiteral("Интервал между байтами, мс"), QStringLiteral("editDelBytesMax"), 5))
{
}

void CPageParamTCPIP::Load(const CChannelParamTCPIP& tcpip)
{
    m_ip->setText(tcpip.ip);
    m_port->setText(QString::number(tcpip.port));
    m_delOpen->setText(QString::number(tcpip.del_open));
    m_delAnsw->setText(QString::number(tcpip.del_answ));
    m_delBytesMax->setText(QString::number(tcpip.del_bytes_max));
}

void CPageParamTCPIP::Store(CChannelParamTCPIP& tcpip) const
{
    tcpip.ip = m_ip->text().trimmed();
    tcpip.port = EditValue<uint16_t>(m_port);
    // Cut to 16 bits, which holds the 60000 limit checked in IsComplete.
    tcpip.del_open = EditValue<uint16_t>(m_delOpen);
    tcpip.del_answ = EditValue<uint32_t>(m_delAnsw);
    tcpip.del_bytes_max = EditValue<uint16_t>(m_delBytesMax);
}

bool CPageParamTCPIP::IsComplete() const
{
    // The port must be 1 to 65535 and every timeout here at most 60000 ms.
    return !m_ip->text().trimmed().isEmpty() && ParseNumberText(m_port->text(), 1, 65535).has_value()
        && InRange(m_delOpen, MAX_DELAY) && InRange(m_delAnsw, MAX_DELAY) && InRange(m_delBytesMax, MAX_DELAY);
}
