/*
 * Builds the valve control dialog, with a system choice, four movement buttons and a percentage
 * box. Each button click turns into a signed stroke through StrokeOf and runs a CDlgServOp flap
 * move, either through the given runner or modally. OnPercentChanged keeps the two percentage
 * buttons' captions and enabled state in step with the box. GetStep hands back the box's value for
 * the next opening.
 */
#include "dialogs/dlgctrlflap.h"

#include "device/modeltable.h"
#include "dialogs/dlgicons.h"
#include "dialogs/dlgservop.h"
#include "operations/opresult.h"
#include "operations/servop.h"
#include "widgets/editreal.h"
#include "widgets/spinarrows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// Sets the range the percentage box accepts and the bounds the incoming step is clamped to.
constexpr double kMinPercent = 0.1;
constexpr double kMaxPercent = 100.0;

// Holds each button's picture, caption and tooltip.
struct SButtonText
{
    EFlapImage image;
    const char* caption;
    const char* tooltip;
};

// The entries follow the EButton values 0 to 3, because the constructor indexes this table by i
// and turns i into EButton(i).
const SButtonText kButtons[] = {
    {EFlapImage::OpenFull, "Открыть полностью", "Послать команду передвижения клапана\nдо полного открытия"},
    {EFlapImage::OpenPercent, "Открыть на %",
     "Послать команду передвижения клапана\nдля открытия на указанный процент\nот полного хода"},
    {EFlapImage::ClosePercent, "Закрыть на %",
     "Послать команду передвижения клапана\nдля закрытия на указанный процент\nот полного хода"},
    {EFlapImage::CloseFull, "Закрыть полностью", "Послать команду передвижения клапана\nдо полного закрытия"},
};

} // namespace

CDlgCtrlFlap::CDlgCtrlFlap(const CParamTaskIO& task, int typeDev, double step, IMessageSink* sink, Runner runner,
                           QWidget* parent)
    : QDialog(parent), m_task(task), m_sink(sink), m_runner(std::move(runner)), m_stepIn(step)
{
    setWindowTitle(GetDevTypeName(typeDev));

    m_system = new QComboBox(this);
    m_system->addItem(QStringLiteral("Контур A"));
    m_system->addItem(QStringLiteral("Контур B"));

    m_percent = new CEditReal(this);
    m_percent->SetRange(kMinPercent, kMaxPercent);
    m_percent->SetDecimals(1);
    m_percent->SetStep(0.1);
    // The arrows step the percentage box by its 0.1 step.
    m_spin = new CSpinArrows(m_percent, this);

    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(MakeFlapIcon(kButtons[i].image, palette()));
        button->setIconSize(QSize(32, 32));
        button->setText(QString::fromUtf8(kButtons[i].caption));
        button->setToolTip(QString::fromUtf8(kButtons[i].tooltip));
        button->setMinimumWidth(130);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Each button captures its own index and so sends its own EButton.
        connect(button, &QToolButton::clicked, this, [this, i] { OnButton(EButton(i)); });
        m_buttons[i] = button;
        grid->addWidget(button, 0, i);
    }

    auto* percentRow = new QHBoxLayout;
    percentRow->addStretch();
    percentRow->addWidget(m_percent);
    percentRow->addWidget(m_spin);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));
    percentRow->addStretch();
    m_percent->setMaximumWidth(80);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_system);
    layout->addLayout(grid);
    layout->addLayout(percentRow);

    connect(m_percent, &QLineEdit::textChanged, this, &CDlgCtrlFlap::OnPercentChanged);

    // Only models 1 to 6 are controlled. For any other model, every control is disabled below.
    const bool known = typeDev >= 1 && typeDev <= 6;
    // These two models get only "Контур A", so index 1 can never be chosen for them.
    if (typeDev == DEV_RZK04M_03 || typeDev == DEV_RZK04P_03)
        m_system->removeItem(1);
    // A stored step outside the range is pulled in: 0 becomes 0.1 and 150 becomes 100.
    m_percent->SetRealValue(std::clamp(step, kMinPercent, kMaxPercent));
    // Sets the captions and enabled state for the initial value. This runs before the
    // unknown-model block, which then turns all buttons off.
    OnPercentChanged();
    if (!known) {
        m_system->setEnabled(false);
        m_percent->setEnabled(false);
        m_spin->setEnabled(false);
        for (QToolButton* button : m_buttons)
            button->setEnabled(false);
    }
}

void CDlgCtrlFlap::OnPercentChanged()
{
    const QString text = m_percent->text();
    m_buttons[OPEN_PERCENT]->setText(QStringLiteral("Открыть на %1%").arg(text));
    m_buttons[CLOSE_PERCENT]->setText(QStringLiteral("Закрыть на %1%").arg(text));
    // The isEnabled check keeps the percentage buttons off while the box itself is disabled.
    const bool valid = m_percent->IsValid() && m_percent->isEnabled();
    m_buttons[OPEN_PERCENT]->setEnabled(valid);
    m_buttons[CLOSE_PERCENT]->setEnabled(valid);
}

// Positive strokes open and negative strokes close. For example, 12.5 in the box with "Закрыть на
// %" gives -12.5.
double CDlgCtrlFlap::StrokeOf(EButton button) const
{
    switch (button) {
    case OPEN_FULL: return kMaxPercent;
    case CLOSE_FULL: return -kMaxPercent;
    case OPEN_PERCENT: return m_percent->IsValid() ? m_percent->GetRealValue() : 0.0;
    case CLOSE_PERCENT: return m_percent->IsValid() ? -m_percent->GetRealValue() : 0.0;
    }
    return 0.0;
}

void CDlgCtrlFlap::OnButton(EButton button)
{
    const double stroke = StrokeOf(button);
    // A zero stroke comes only from an invalid box value, and then no command is sent.
    if (stroke == 0.0)
        return;
    CDlgServOp dlg(m_task, CServOp::OP_MOVE_FLAP, m_sink, this);
    // The second argument is true when "Контур B" (index 1) is selected.
    dlg.SetFlapMove(stroke, m_system->currentIndex() == 1);
    // When a runner is set, it runs the dialog in place of exec. Either way, the result code and
    // the dialog's last error text go to ShowOpResult.
    const int code = m_runner ? m_runner(dlg) : dlg.exec();
    ShowOpResult(dlg.GetLastErrorText(), m_sink, code);
}

double CDlgCtrlFlap::GetStep() const
{
    // Falls back to the step the dialog was opened with while the box holds an invalid value.
    return m_percent->IsValid() ? m_percent->GetRealValue() : m_stepIn;
}
