/*
 * Adds or changes a device of a network. Both constructors seed the fields and a clash query bound
 * to the network: a new device gets the proposed model and a fresh address from the tree store, a
 * changed one its stored values. Build then lays out the widgets and wires each input to
 * UpdateOKState, and accept copies the input back, stores it and, for a new device, remembers the
 * model.
 */
#include "tree/dlgdevparam.h"

#include "storage/dialogqueries.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "storage/treeinput.h"
#include "tree/comboboxdevtype.h"
#include "tree/dlgcommon.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr qlonglong MIN_NUM_NET = 1;
constexpr qlonglong MAX_NUM_NET = 247;

// Shared by every dialog for the run; 0 matches no code, so SelectDevType fails and the list keeps
// its first entry.
uint8_t g_proposedTypeDev = 0;

} // namespace

uint8_t CDlgDevParam::ProposedTypeDev()
{
    return g_proposedTypeDev;
}

void CDlgDevParam::SetProposedTypeDev(uint8_t typeDev)
{
    g_proposedTypeDev = typeDev;
}

CDlgDevParam::CDlgDevParam(CPrgSQLiteDBDKS& db, const QString& objName, const QString& netName, int idNetDev,
                           QWidget* parent)
    : CStoringDialog(parent), m_clashQuery(std::make_unique<CDevExistsQuery>(db.GetDB(), idNetDev)),
      m_typeDev(g_proposedTypeDev), m_numNet(CObjTreeStore(db).GetNewNetAddr(idNetDev))
{
    Build(objName, netName);
}

CDlgDevParam::CDlgDevParam(CPrgSQLiteDBDKS& db, const QString& objName, const QString& netName, int idNetDev,
                           int, const QString& serNum, uint8_t typeDev, uint8_t numNet, QWidget* parent)
    : CStoringDialog(parent), m_clashQuery(std::make_unique<CDevExistsQuery>(db.GetDB(), idNetDev, numNet, serNum)),
      m_changing(true), m_storedSerNum(serNum), m_serNum(serNum), m_typeDev(typeDev),
      m_storedNumNet(numNet), m_numNet(numNet)
{
    Build(objName, netName);
}

CDlgDevParam::~CDlgDevParam() = default;

void CDlgDevParam::Build(const QString& objName, const QString& netName)
{
    setWindowTitle(QStringLiteral("Параметры устройства"));
    m_textObj = new QLabel(objName, this);
    m_textNet = new QLabel(netName, this);
    for (QLabel* text : {m_textObj, m_textNet}) {
        text->setAlignment(Qt::AlignCenter);
        text->setTextFormat(Qt::PlainText);
    }
    m_listType = new CComboBoxDevType(this);
    m_listType->SelectDevType(m_typeDev);
    m_listType->setEnabled(!m_changing);
    m_editSerNum = new QLineEdit(this);
    // The limit never falls below the stored serial number's length, so setText does not cut a
    // longer stored number.
    m_editSerNum->setMaxLength(std::max<int>(kSerNumMaxLength, int(m_serNum.size())));
    m_editSerNum->setText(m_serNum);
    m_editNumNet = new QLineEdit(QString::number(m_numNet), this);
    m_editNumNet->setMaxLength(3);
    auto* buttons = MakeOkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_textObj, 0, 0, 1, 2);
    grid->addWidget(m_textNet, 1, 0, 1, 2);
    const int row = AddLabeledRows(grid, 2,
                                   {{QStringLiteral("Тип устройства"), m_listType},
                                    {QStringLiteral("Серийный номер устройства"), m_editSerNum},
                                    {QStringLiteral("Сетевой адрес"), m_editNumNet}});
    grid->setColumnStretch(1, 1);
    grid->addWidget(buttons, row, 0, 1, 2);

    connect(m_editSerNum, &QLineEdit::textChanged, this, &CDlgDevParam::UpdateOKState);
    connect(m_editNumNet, &QLineEdit::textChanged, this, &CDlgDevParam::UpdateOKState);
    connect(m_listType, &QComboBox::currentIndexChanged, this, &CDlgDevParam::UpdateOKState);
    // Run once so OK reflects the loaded values before anything is typed.
    UpdateOKState();
}

void CDlgDevParam::UpdateOKState()
{
    const std::optional<qlonglong> numNet = ParseNumberText(m_editNumNet->text(), MIN_NUM_NET, MAX_NUM_NET);
    const QString serNum = m_editSerNum->text().trimmed();
    bool ok = numNet && IsSerNumValid(serNum);
    if (ok && m_changing)
        ok = serNum != m_storedSerNum.trimmed() || *numNet != m_storedNumNet;
    // *numNet is read only when ok is true, since && stops first; the query gets the trimmed
    // serial number and the listed model.
    m_ok->setEnabled(ok && !m_clashQuery->IsDevExists(static_cast<uint8_t>(*numNet), serNum, m_listType->GetSelDevType()));
}

void CDlgDevParam::accept()
{
    // Any call while OK is disabled is ignored, so stored input has always passed UpdateOKState.
    if (!m_ok->isEnabled())
        return;
    // The text already passed the 1 to 247 check, so the byte holds it.
    m_numNet = static_cast<uint8_t>(NumberTextValue(m_editNumNet->text()));
    m_serNum = m_editSerNum->text().trimmed();
    // The list is disabled when changing, so the stored model is kept.
    if (!m_changing)
        m_typeDev = m_listType->GetSelDevType();
    // On a failed store the dialog stays open and the proposed model is unchanged.
    if (!StoreInput())
        return;
    if (!m_changing)
        g_proposedTypeDev = m_typeDev;
    QDialog::accept();
}
