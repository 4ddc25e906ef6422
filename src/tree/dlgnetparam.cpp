/*
 * Edits a network record: common fields on top, one tab per connection kind beneath. The
 * constructor copies the record, Build creates the widgets, and Load fills them before connecting
 * any signal, so filling triggers no handler; UpdateOKState then runs once. The kind list and the
 * tab bar drive each other, and a port watcher refreshes both port lists while the dialog lives.
 * accept writes the common fields and the chosen kind's group into the copy, then stores it.
 */
#include "tree/dlgnetparam.h"

#include "storage/treeinput.h"
#include "tree/comboboxcomports.h"
#include "tree/dlgcommon.h"
#include "tree/dlgnetparampages.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Largest repeat count, also the range the up-down arrows clamp to.
constexpr int MAX_REPEATS = 50;
constexpr int MODE_ASCII = 0;
constexpr int MODE_RTU = 1;

// The repeats edit with its up-down arrows: any text up to two characters may be typed (the
// dialog judges it); the arrows read the text as a number (0 when it is not one), step it by
// one and hold it within 0 to 50.
class CRepeatsUpDown : public QAbstractSpinBox
{
public:
    explicit CRepeatsUpDown(QWidget* parent) : QAbstractSpinBox(parent)
    {
        lineEdit()->setMaxLength(2);
        setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    }

    QSize sizeHint() const override
    {
        // Two digits and the arrows, as a spin box of 0 to 50 would be.
        QSpinBox model;
        model.setRange(0, MAX_REPEATS);
        model.setFont(font());
        return model.sizeHint().expandedTo(QSize(model.fontMetrics().horizontalAdvance(QStringLiteral("000")), 0));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void stepBy(int steps) override
    {
        // Any number is read first, then stepped and clamped; e.g. "70" stepped up gives 50, "ab"
        // or "-5" stepped down gives 0.
        const qlonglong value = ParseNumberText(text(), LLONG_MIN, LLONG_MAX).value_or(0);
        lineEdit()->setText(QString::number(std::clamp<qlonglong>(value + steps, 0, MAX_REPEATS)));
    }

    // Every text is accepted so typing is never blocked; UpdateOKState decides whether it counts.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

protected:
    // Both arrows stay enabled whatever the text, since stepBy clamps on its own.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// Maps a stored connection kind to its row in the kind list and the tabs; any value other than
// modem or TCP/IP falls to the COM row.
int KindIndex(int typeConnect)
{
    switch (typeConnect) {
    case CONNECT_MODEM: return 1;
    case CONNECT_TCPIP: return 2;
    default: return 0;
    }
}

} // namespace

CDlgNetParam::CDlgNetParam(const _PARAM_NET_DEV& net, QWidget* parent) : CStoringDialog(parent), m_net(net)
{
    Build();
    Load();
}

CDlgNetParam::~CDlgNetParam() = default;

_PARAM_NET_DEV CDlgNetParam::NewNetRecord()
{
    _PARAM_NET_DEV net;
    // All other fields keep the defaults of _PARAM_NET_DEV.
    net.name = QStringLiteral("Сеть приборов №");
    return net;
}

QLineEdit* CDlgNetParam::RepeatsEdit() const
{
    // lineEdit() is protected in QAbstractSpinBox, so the edit is found among the spin box's
    // children.
    return m_repeats->findChild<QLineEdit*>();
}

void CDlgNetParam::Build()
{
    setWindowTitle(QStringLiteral("Параметры сети приборов"));
    m_editName = new QLineEdit(this);
    m_repeats = new CRepeatsUpDown(this);
    m_listMode = new QComboBox(this);
    m_listMode->addItems({QStringLiteral("ASCII"), QStringLiteral("RTU")});
    m_listKind = new QComboBox(this);
    m_listKind->addItems({QStringLiteral("COM-порт"), QStringLiteral("Модем"), QStringLiteral("TCP/IP")});

    m_sheet = new QTabWidget(this);
    m_pageCom = new CPageParamCOM(m_sheet);
    m_pageModem = new CPageParamModem(m_sheet);
    m_pageTcpip = new CPageParamTCPIP(m_sheet);
    m_sheet->addTab(m_pageCom, QStringLiteral("Параметры COM"));
    m_sheet->addTab(m_pageModem, QStringLiteral("Параметры Модем"));
    m_sheet->addTab(m_pageTcpip, QStringLiteral("Параметры TCP/IP"));

    auto* buttons = MakeOkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    // Made without a parent; addLayout on the next line takes it into the column.
    auto* grid = new QGridLayout;
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    AddLabeledRows(grid, 0,
                   {{QStringLiteral("Название сети"), m_editName},
                    {QStringLiteral("Количество повторов"), m_repeats},
                    {QStringLiteral("Режим передачи"), m_listMode},
                    {QStringLiteral("Текущий тип соединения"), m_listKind}});
    // Keeps the narrow up-down at its own width instead of stretching across column 1.
    grid->setAlignment(m_repeats, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    m_editName->setMinimumWidth(260);
    column->addWidget(m_sheet, 1);
    column->addWidget(buttons);
}

void CDlgNetParam::Load()
{
    m_editName->setText(m_net.name);
    RepeatsEdit()->setText(QString::number(m_net.cnt_rep));
    // Any nonzero stored mode shows RTU.
    m_listMode->setCurrentIndex(m_net.modbus_mode == 0 ? MODE_ASCII : MODE_RTU);
    m_pageCom->Load(m_net.com);
    m_pageModem->Load(m_net.modem);
    m_pageTcpip->Load(m_net.tcpip);
    // List and tab are set together before the connects below, so OnKindChanged and
    // OnPageActivated do not run here.
    m_listKind->setCurrentIndex(KindIndex(m_net.type_connect));
    m_sheet->setCurrentIndex(m_listKind->currentIndex());

    connect(m_editName, &QLineEdit::textChanged, this, &CDlgNetParam::UpdateOKState);
    connect(RepeatsEdit(), &QLineEdit::textChanged, this, &CDlgNetParam::UpdateOKState);
    connect(m_listKind, &QComboBox::currentIndexChanged, this, &CDlgNetParam::OnKindChanged);
    connect(m_sheet, &QTabWidget::currentChanged, this, &CDlgNetParam::OnPageActivated);
    for (CPageNetParam* page : {static_cast<CPageNetParam*>(m_pageCom), static_cast<CPageNetParam*>(m_pageModem),
                                static_cast<CPageNetParam*>(m_pageTcpip)})
        connect(page, &CPageNetParam::Changed, this, &CDlgNetParam::UpdateOKState);
    // A child of the dialog, so its polling ends when the dialog is destroyed.
    m_watcher = new CSerialPortWatcher(this);
    connect(m_watcher, &CSerialPortWatcher::PortsChanged, this, &CDlgNetParam::OnPortsChanged);
    UpdateOKState();
}

void CDlgNetParam::UpdateOKState()
{
    // The name is checked trimmed, as accept stores it.
    bool ok = IsTreeNameValid(m_editName->text().trimmed())
        && ParseNumberText(RepeatsEdit()->text(), 0, MAX_REPEATS).has_value();
    if (ok) {
        switch (m_listKind->currentIndex()) {
        case 0: ok = m_pageCom->IsComplete(); break;
        case 1: ok = m_pageModem->IsComplete(); break;
        case 2: ok = m_pageTcpip->IsComplete(); break;
        // Any other index, such as -1 for an empty list, keeps OK off.
        default: ok = false; break;
        }
    }
    m_ok->setEnabled(ok);
}

void CDlgNetParam::OnKindChanged(int index)
{
    // Tab indices match list rows: 0 COM, 1 modem, 2 TCP/IP.
    if (index >= 0 && index < m_sheet->count())
        m_sheet->setCurrentIndex(index);
    UpdateOKState();
}

void CDlgNetParam::OnPageActivated(int index)
{
    // The inequality test keeps the two handlers from calling each other back.
    if (index >= 0 && index < m_listKind->count() && index != m_listKind->currentIndex())
        m_listKind->setCurrentIndex(index);
    UpdateOKState();
}

void CDlgNetParam::OnPortsChanged()
{
    // A list keeps its selection while the port is present; a port that left can make the page
    // incomplete, hence the recheck.
    m_pageCom->PortList()->RefreshPorts();
    m_pageModem->PortList()->RefreshPorts();
    UpdateOKState();
}

void CDlgNetParam::accept()
{
    if (!m_ok->isEnabled())
        return;
    m_net.name = m_editName->text().trimmed();
    // The text passed the 0 to 50 check, so the byte holds it.
    m_net.cnt_rep = static_cast<uint8_t>(NumberTextValue(RepeatsEdit()->text()));
    m_net.modbus_mode = m_listMode->currentIndex() == MODE_RTU ? 1 : 0;
    switch (m_listKind->currentIndex()) {
    case 0:
        m_net.type_connect = CONNECT_COM;
        m_pageCom->Store(m_net.com);
        break;
    case 1:
        m_net.type_connect = CONNECT_MODEM;
        m_pageModem->Store(m_net.modem);
        break;
    default:
        m_net.type_connect = CONNECT_TCPIP;
        m_pageTcpip->Store(m_net.tcpip);
        break;
    }
    // On failure the dialog stays open, but m_net already holds the edits.
    if (StoreInput())
        QDialog::accept();
}
