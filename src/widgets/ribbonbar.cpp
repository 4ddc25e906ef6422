/*
 * Builds the ribbon: a bar holds a tab row (application button, quick access buttons, category
 * tabs, right-hand buttons) over a stack with one category page per tab. Each category lays its
 * panels left to right before a trailing stretch. Each panel puts large buttons in its row and
 * packs small buttons and check boxes into columns of three. Tab and stack indexes stay paired
 * because AddCategory appends to both, so a tab change switches the page and re-emits the index.
 */
#include "widgets/ribbonbar.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kSmallPerColumn = 3;

// A long caption of a large button goes on two lines, broken at the space nearest its middle.
QString WrapCaption(const QString& caption)
{
    constexpr int kOneLine = 14;
    // Short captions and captions already split are kept. For example, "Export selected rows" (20
    // characters, middle 10) has spaces at 6 and 15; 6 is nearer, giving "Export" over "selected
    // rows". On a tie the first space wins, and a caption with no space stays whole.
    if (caption.size() <= kOneLine || caption.contains(QLatin1Char('\n')))
        return caption;
    const int middle = int(caption.size()) / 2;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best < 0)
        return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

QToolButton* MakeButton(QAction* action, QMenu* menu, bool large, QWidget* parent)
{
    // The wrapped text is written back into the action, so every other widget showing its icon
    // text gets it too.
    if (large)
        action->setIconText(WrapCaption(action->iconText()));
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(large ? kLargeIcon : kSmallIcon, large ? kLargeIcon : kSmallIcon));
    button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    if (menu) {
        button->setMenu(menu);
        // With a menu the button splits: its face triggers the action and its arrow opens the
        // menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (large) {
        button->setMinimumWidth(64);
        // Large buttons grow to the panel's full height; small ones widen to fill their column.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return button;
}

// A check box that shows and drives a checkable action.
class CActionCheckBox : public QCheckBox
{
public:
    CActionCheckBox(QAction* action, QWidget* parent) : QCheckBox(action->text(), parent), m_action(action)
    {
        Sync();
        // Any change to the action, such as its text, enabled state or check state, is copied back
        // to the box.
        connect(action, &QAction::changed, this, [this] { Sync(); });
        // The click has already flipped the box; trigger toggles a checkable action, and Sync then
        // sets the box from the action so both agree.
        connect(this, &QCheckBox::clicked, this, [this] {
            m_action->trigger();
            Sync();
        });
    }

private:
    void Sync()
    {
        setText(m_action->text());
        setEnabled(m_action->isEnabled());
        setChecked(m_action->isChecked());
        setToolTip(m_action->toolTip());
        setStatusTip(m_action->statusTip());
    }

    QAction* m_action;
};

} // namespace

CRibbonPanel::CRibbonPanel(const QString& caption, QWidget* parent) : QFrame(parent), m_caption(caption)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 2);
    outer->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    // The button row takes the spare height, leaving the caption at the bottom.
    outer->addLayout(m_row, 1);
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignHCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setObjectName(QStringLiteral("ribbonPanelCaption"));
    outer->addWidget(label);
}

QToolButton* CRibbonPanel::AddLargeButton(QAction* action, QMenu* menu)
{
    // Resetting the column makes the next small item start a new column to the right of this
    // button.
    m_column = nullptr;
    QToolButton* button = MakeButton(action, menu, true, this);
    m_row->addWidget(button);
    return button;
}

QVBoxLayout* CRibbonPanel::SmallColumn()
{
    // A new column opens when none is open or the current one holds three items; four small
    // buttons in a row give a column of three and a column of one.
    if (!m_column || m_columnCount == kSmallPerColumn) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(1);
        m_column->setAlignment(Qt::AlignTop);
        m_row->addLayout(m_column);
        m_columnCount = 0;
    }
    ++m_columnCount;
    return m_column;
}

QToolButton* CRibbonPanel::AddSmallButton(QAction* action, QMenu* menu)
{
    QToolButton* button = MakeButton(action, menu, false, this);
    SmallColumn()->addWidget(button);
    return button;
}

QWidget* CRibbonPanel::AddCheckBox(QAction* action)
{
    auto* box = new CActionCheckBox(action, this);
    SmallColumn()->addWidget(box);
    return box;
}

void CRibbonPanel::AddSeparator()
{
    // Like a large button, a separator ends the open column.
    m_column = nullptr;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_row->addWidget(line);
}

CRibbonCategory::CRibbonCategory(const QString& name, QWidget* parent) : QWidget(parent), m_name(name)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(3);
    // The stretch stays last; AddPanel inserts before it at count() - 1, keeping the panels packed
    // to the left.
    m_row->addStretch(1);
}

CRibbonPanel* CRibbonCategory::AddPanel(const QString& caption)
{
    auto* panel = new CRibbonPanel(caption, this);
    m_row->insertWidget(m_row->count() - 1, panel);
    m_panels.append(panel);
    return panel;
}

CRibbonBar::CRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbonBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(2, 2, 2, 0);
    tabRow->setSpacing(4);
    m_appButton = new QToolButton(this);
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_appButton->setObjectName(QStringLiteral("ribbonApplicationButton"));
    m_appButton->setMinimumWidth(56);
    tabRow->addWidget(m_appButton);
    m_quickAccess = new QHBoxLayout;
    m_quickAccess->setSpacing(0);
    tabRow->addLayout(m_quickAccess);
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_tabRowRight = new QHBoxLayout;
    m_tabRowRight->setSpacing(2);
    tabRow->addLayout(m_tabRowRight);
    outer->addLayout(tabRow);

    m_stack = new QStackedWidget(this);
    m_stack->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(m_stack);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Relies on tab and page indexes matching.
        m_stack->setCurrentIndex(index);
        emit ActiveCategoryChanged(index);
    });
}

void CRibbonBar::SetApplicationButton(const QString& text, QMenu* menu)
{
    m_appButton->setText(text);
    m_appButton->setMenu(menu);
}

void CRibbonBar::AddQuickAccessAction(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_quickAccess->addWidget(button);
}

CRibbonCategory* CRibbonBar::AddCategory(const QString& name)
{
    auto* category = new CRibbonCategory(name, m_stack);
    m_categories.append(category);
    m_stack->addWidget(category);
    m_tabs->addTab(name);
    return category;
}

QToolButton* CRibbonBar::AddTabRowMenu(const QString& text, QMenu* menu)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    m_tabRowRight->addWidget(button);
    return button;
}

QToolButton* CRibbonBar::AddTabRowAction(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_tabRowRight->addWidget(button);
    return button;
}

int CRibbonBar::CategoryCount() const { return int(m_categories.size()); }

CRibbonCategory* CRibbonBar::Category(int index) const
{
    // An out-of-range index gives null instead of failing.
    return index >= 0 && index < m_categories.size() ? m_categories.at(index) : nullptr;
}

int CRibbonBar::ActiveCategory() const { return m_tabs->currentIndex(); }

void CRibbonBar::SetActiveCategory(int index)
{
    // An out-of-range index is ignored; a valid one changes the tab, which switches the page
    // through the currentChanged connection.
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}
