#pragma once

#include <QFrame>
#include <QWidget>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// One group of commands on a ribbon category, with its caption below.
class CRibbonPanel : public QFrame
{
    Q_OBJECT
public:
    CRibbonPanel(const QString& caption, QWidget* parent = nullptr);

    // A large button (icon above the text); with a menu it becomes a split button.
    QToolButton* AddLargeButton(QAction* action, QMenu* menu = nullptr);
    // A small button (icon beside the text); small elements stack three to a column.
    QToolButton* AddSmallButton(QAction* action, QMenu* menu = nullptr);
    // A check box mirroring a checkable action.
    QWidget* AddCheckBox(QAction* action);
    void AddSeparator();

    QString Caption() const { return m_caption; }

private:
    QVBoxLayout* SmallColumn();

    QString m_caption;
    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_column = nullptr;
    int m_columnCount = 0;
};

// One tab of the ribbon: panels side by side.
class CRibbonCategory : public QWidget
{
    Q_OBJECT
public:
    CRibbonCategory(const QString& name, QWidget* parent = nullptr);

    CRibbonPanel* AddPanel(const QString& caption);
    QString Name() const { return m_name; }
    QList<CRibbonPanel*> Panels() const { return m_panels; }

private:
    QString m_name;
    QHBoxLayout* m_row = nullptr;
    QList<CRibbonPanel*> m_panels;
};

// The ribbon: the application button with its menu, a quick access toolbar, the category tabs,
// elements at the right of the tab row, and the active category's panels below.
class CRibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit CRibbonBar(QWidget* parent = nullptr);

    void SetApplicationButton(const QString& text, QMenu* menu);
    void AddQuickAccessAction(QAction* action);
    CRibbonCategory* AddCategory(const QString& name);
    // Elements at the right of the tab row: a menu button or a plain action button.
    QToolButton* AddTabRowMenu(const QString& text, QMenu* menu);
    QToolButton* AddTabRowAction(QAction* action);

    int CategoryCount() const;
    CRibbonCategory* Category(int index) const;
    int ActiveCategory() const;
    void SetActiveCategory(int index);
    QToolButton* ApplicationButton() const { return m_appButton; }

signals:
    void ActiveCategoryChanged(int index);

private:
    QToolButton* m_appButton = nullptr;
    QHBoxLayout* m_quickAccess = nullptr;
    QTabBar* m_tabs = nullptr;
    QHBoxLayout* m_tabRowRight = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<CRibbonCategory*> m_categories;
};
