/*
 * Implements the device window's tab view. AddPages installs up to three pages; the view then
 * answers the main window's questions about the active page, passes parameter updates to its page,
 * prints the active page and sends edit commands to the focused widget. CommandStateChanged
 * follows tab switches, every document update, parameter edits and changes to what the archive
 * page shows, so the main window can re-check its commands.
 */
#include "documents/dksrzkviewbase.h"

#include "documents/archprint.h"
#include "documents/dksrzkdocbase.h"
#include "documents/formviewarch.h"
#include "documents/formviewcurvarbase.h"
#include "documents/paramview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>

#include <algorithm>

namespace {

// What a page prints: the whole form of a scrolled page, else the page itself.
QWidget* PrintedWidget(QWidget* page)
{
    if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll && scroll->widget())
        return scroll->widget();
    return page;
}

// The edit command as its keys would do it: an action of the widget (or of a parent inside the
// view) bound to those keys, else the key press itself.
void SendEditKey(QWidget* target, const QWidget* view, QKeySequence::StandardKey key)
{
    const QKeySequence sequence(key);
    // The walk stops at the view, so no action outside it is triggered; for example, copy in the
    // archive table finds the table's own copy action.
    for (QWidget* w = target; w && w != view; w = w->parentWidget()) {
        for (QAction* action : w->actions()) {
            if (action->isEnabled() && action->shortcuts().contains(sequence)) {
                action->trigger();
                return;
            }
        }
    }
    // When no action matches, only the first key combination of the sequence is sent, as a press
    // followed by a release.
    const QKeyCombination combo = sequence[0];
    QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers());
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

CDKSRZKViewBase::CDKSRZKViewBase(CDKSRZKDocBase* doc, QWidget* parent) : QTabWidget(parent), m_doc(doc)
{
    setTabPosition(QTabWidget::North);
    setDocumentMode(true);
    // Switching tabs changes which commands apply, so the main window is told.
    connect(this, &QTabWidget::currentChanged, this, &CDKSRZKViewBase::CommandStateChanged);
    if (m_doc)
        connect(m_doc, &CDKSRZKDocBase::Updated, this, &CDKSRZKViewBase::OnDocUpdated);
}

void CDKSRZKViewBase::AddPages(CDKSRZKFormViewCurVarBase* curVar, CDKSRZKFormViewArchBase* arch,
                               CDKSRZKFormViewParam* param)
{
    const struct
    {
        QWidget* page;
        const char* label;
    } pages[] = {{curVar, "Текущие данные"}, {arch, "Часовые архивы"}, {param, "Параметры"}};
    for (const auto& entry : pages)
        if (entry.page)
            addTab(entry.page, QString::fromUtf8(entry.label));
    // The pointers come from the tab control, so a page that was not added stays empty.
    auto added = [this](QWidget* page) { return page && indexOf(page) >= 0; };
    m_curVar = added(curVar) ? curVar : nullptr;
    m_arch = added(arch) ? arch : nullptr;
    m_param = added(param) ? param : nullptr;
    if (m_param)
        connect(m_param, &CDKSRZKFormViewParam::ChangesChanged, this, &CDKSRZKViewBase::CommandStateChanged);
    if (m_arch)
        connect(m_arch, &CDKSRZKFormViewArchBase::ShownChanged, this, &CDKSRZKViewBase::CommandStateChanged);
}

QWidget* CDKSRZKViewBase::Page(int index) const
{
    switch (index) {
    case PAGE_CUR_VAL: return m_curVar;
    case PAGE_ARCH_H: return m_arch;
    case PAGE_PARAM: return m_param;
    default: return nullptr;
    }
}

int CDKSRZKViewBase::GetActivePage() const
{
    QWidget* current = currentWidget();
    if (current && current == m_arch)
        return PAGE_ARCH_H;
    if (current && current == m_param)
        return PAGE_PARAM;
    // The current-values page and any unknown widget both map to page 0.
    return PAGE_CUR_VAL;
}

bool CDKSRZKViewBase::CanWriteParam() const
{
    return m_param && currentWidget() == m_param && m_param->HasChanges();
}

bool CDKSRZKViewBase::CanExport() const
{
    return m_arch && currentWidget() == m_arch && m_arch->CanExport();
}

void CDKSRZKViewBase::SetActivePage(int index)
{
    // PageIndex keeps the low byte, so 0x101 activates page 1; an index without a page changes
    // nothing.
    if (QWidget* page = Page(PageIndex(index)))
        setCurrentWidget(page);
}

void CDKSRZKViewBase::GetArchRange(QDateTime& start, int& hours) const
{
    if (m_arch)
        m_arch->GetArchRange(start, hours);
}

void CDKSRZKViewBase::OnDocUpdated(int hint)
{
    // Only a parameter hint for a device with a nonzero id and parameters present refreshes the
    // page, but every hint still emits CommandStateChanged.
    if (hint == CDKSRZKDocBase::HINT_PARAM && m_param && m_doc && m_doc->GetIdDev() != 0 && m_doc->IsParamPresent()) {
        const QDateTime readTime = QDateTime::fromSecsSinceEpoch(m_doc->GetParamReadTime());
        m_param->Refresh(m_doc->GetParamGroups(), readTime);
        m_param->SetStored(m_doc->IsParamStored(), readTime);
    }
    emit CommandStateChanged();
}

// ---- printing

bool CDKSRZKViewBase::PrintActivePage(QPrinter& printer) const
{
    QWidget* page = currentWidget();
    if (!page)
        return false;
    // The archive page has its own printing routine; the result counts as success only when that
    // routine returns a positive value.
    if (page == m_arch && m_arch)
        return PrintArchivePage(printer, *m_arch, m_doc ? m_doc->GetDevName() : QString()) > 0;
    QWidget* printed = PrintedWidget(page);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The scale is the smallest of the natural DPI ratio and the ratios that fit the paper, so a
    // page is never printed larger than its natural size. Example: 600 dpi printer, 96 dpi screen,
    // natural 6.25; a 1000×800 widget on a 4800×6600 paint rectangle gives 4.8 and 8.25, so the
    // scale is 4.8.
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    // A zero-sized widget would divide by zero, so each side is at least 1.
    const QSize size = printed->size().expandedTo(QSize(1, 1));
    const double natural = printer.resolution() / double(std::max(1, printed->logicalDpiX()));
    const double scale = std::min({natural, paper.width() / double(size.width()), paper.height() / double(size.height())});
    painter.scale(scale, scale);
    printed->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return painter.end();
}

// ---- edit menu

QWidget* CDKSRZKViewBase::EditTarget() const
{
    // The application's focus widget wins when it lies inside this view; otherwise the view's own
    // last focused child is used, or null when the focus is outside.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return focus;
    focus = focusWidget();
    return focus && isAncestorOf(focus) ? focus : nullptr;
}

bool CDKSRZKViewBase::EditFocused(QKeySequence::StandardKey key)
{
    QWidget* target = EditTarget();
    if (!target)
        return false;
    SendEditKey(target, this, key);
    return true;
}

QMenu* CDKSRZKViewBase::CreateEditMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("Редактировать"), parent);
    menu->setObjectName(QStringLiteral("editMenu119"));
    const struct
    {
        const char* text;
        QKeySequence::StandardKey key;
    } items[] = {{"Вырезать", QKeySequence::Cut}, {"Копировать", QKeySequence::Copy}, {"Вставить", QKeySequence::Paste}};
    // The menu takes the keyboard while open: the target is the widget focused before.
    const QPointer<QWidget> target = EditTarget();
    // The QPointer becomes null if the target is destroyed while the menu is up, and the item then
    // does nothing; without a target all three items are disabled.
    for (const auto& item : items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setShortcut(item.key);
        // The key is active only while the menu itself has the focus, so it takes no keys from the
        // pages, which keep their own copy actions.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(target != nullptr);
        connect(action, &QAction::triggered, this, [this, target, key = item.key] {
            if (target)
                SendEditKey(target, this, key);
        });
    }
    return menu;
}

void CDKSRZKViewBase::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateEditMenu(this);
    // A new menu is built on each right click and frees itself when closed; popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
