/*
 * Builds a fixed-size column of two auto-repeating arrow buttons that forward each click to the
 * buddy's StepUp or StepDown and then emit Stepped. Widget and button sizes follow the buddy's
 * size hint when the arrows are made.
 */
#include "widgets/spinarrows.h"

#include "widgets/editreal.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // NoFocus keeps keyboard focus in the buddy edit while the arrows are clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

}  // namespace

CSpinArrows::CSpinArrows(CEditReal* buddy, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_up(MakeArrow(Qt::UpArrow, this)), m_down(MakeArrow(Qt::DownArrow, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    // Falls back to 22 without a buddy. For example, 22 gives a 16×22 widget and two 16×11 buttons
    // through integer division.
    const int height = buddy ? buddy->sizeHint().height() : 22;
    setFixedSize(height * 3 / 4, height);
    for (QToolButton* b : {m_up, m_down})
        b->setFixedSize(height * 3 / 4, height / 2);
    connect(m_up, &QToolButton::clicked, this, [this] {
        // While the buddy is null or disabled, a click neither steps nor emits Stepped.
        if (m_buddy && m_buddy->isEnabled()) {
            m_buddy->StepUp();
            emit Stepped();
        }
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        if (m_buddy && m_buddy->isEnabled()) {
            m_buddy->StepDown();
            emit Stepped();
        }
    });
}
