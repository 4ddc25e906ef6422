/*
 * Builds the parameters view as an outer tab sheet with a sensor page first and one or two system
 * tabs, each holding a nested sheet of pages; m_groups ties each parameter group to the pages that
 * edit it and to its outer tab. Refresh stores the read set, fills every group's pages while they
 * are muted, then recomputes the change flags. LoadEdits fills the same pages from another set,
 * still measured against that read. Page edits come back through the queued ParamChanged signal
 * and recompute the flags of the active tab. BuildGroup and BuildGroups collect page values over
 * the values last filled and turn them back into group bytes.
 */
#include "documents/paramview.h"

#include "device/modeltable.h"
#include "operations/paramgroupfields.h"
#include "documents/parampage.h"
#include "documents/parampageplan.h"
#include "widgets/russiandates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Captions of the outer system tabs as created; on two-system models Refresh replaces them with
// the kind name.
const QString kSystemCaptions[2] = {QStringLiteral("Настройки системы A"), QStringLiteral("Настройки системы B")};

// Byte 5 of a system group.
int SystemKindOf(const QByteArray& block)
{
    // A block of five bytes or fewer, such as an empty unread group, gives kind 0, which Refresh
    // shows as a disabled tab.
    return block.size() > 5 ? static_cast<uint8_t>(block[5]) : 0;
}

}  // namespace

// The sensor page is added first, so it is outer tab 0 and the first entry of m_groups; sheet B
// exists only on two-system models.
CDKSRZKFormViewParam::CDKSRZKFormViewParam(int type_dev, QWidget* parent) : QWidget(parent), m_type(type_dev)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Дата и время считывания"), this));
    m_readTime = new QLabel(this);
    m_readTime->setFrameShape(QFrame::StyledPanel);
    // Sized to a sample of the read-time text so the label does not change width when it is filled
    // or cleared.
    m_readTime->setMinimumWidth(m_readTime->fontMetrics().horizontalAdvance(QStringLiteral(" 00 сент. 0000 00:00:00 ")));
    top->addWidget(m_readTime);
    top->addStretch(1);
    layout->addLayout(top);
    m_storedNote = new QLabel(this);
    m_storedNote->setObjectName(QStringLiteral("paramStored"));
    m_storedNote->setWordWrap(true);
    m_storedNote->setVisible(false);
    layout->addWidget(m_storedNote);
    m_outer = new QTabWidget(this);
    layout->addWidget(m_outer, 1);

    m_sensorPage = new CParamPage(type_dev, PARAM_PAGE_SENSORS, GetPageColumns(type_dev, PARAM_PAGE_SENSORS), m_outer);
    m_outer->addTab(m_sensorPage, QStringLiteral("Настройки датчиков"));
    m_groups.push_back({PARAM_GROUP_SENS, 0, {m_sensorPage}});
    ConnectPage(m_sensorPage);
    AddSystemSheet(0);
    if (IsTwoSystemModel(type_dev))
        AddSystemSheet(1);
    // Queued, so the flags are recomputed from the event loop after the emitting page's handler
    // has returned, not inside it.
    connect(this, &CDKSRZKFormViewParam::ParamChanged, this, &CDKSRZKFormViewParam::OnParamChanged,
            Qt::QueuedConnection);
    // Changing the outer tab recomputes only the groups whose outerIndex is the new current tab,
    // unless the model is single-loop.
    connect(m_outer, &QTabWidget::currentChanged, this, [this] { RecomputeFlags(false); });
}

// Each plan becomes a tab of the nested sheet. Without a single loop, all pages join one SYS_A or
// SYS_B group. With a single loop, they are spread over the WEEK, PUMP and CONT groups; each of
// those is found or created in m_groups with the outer index of the sheet that first adds it.
void CDKSRZKFormViewParam::AddSystemSheet(int system)
{
    auto* page = new QWidget(m_outer);
    auto* box = new QVBoxLayout(page);
    auto* sheet = new QTabWidget(page);
    box->addWidget(sheet);
    m_systemSheets[static_cast<size_t>(system)] = sheet;
    const int outerIndex = m_outer->addTab(page, kSystemCaptions[system]);

    const bool singleLoop = IsSingleLoopModel(m_type);
    // Gathered locally and appended only after the loop, and only without a single loop; so on
    // single-loop models Pages(SYS_A) and Pages(SYS_B) give nullptr and those groups are never
    // filled or built.
    SGroupPages systemGroup{system == 0 ? PARAM_GROUP_SYS_A : PARAM_GROUP_SYS_B, outerIndex, {}};
    for (const SParamPagePlan& plan : GetSystemPagePlans(m_type)) {
        // Week plans use the page constructor that takes no page id or columns.
        CParamPage* p = plan.week ? new CParamPage(m_type, sheet)
                                  : new CParamPage(m_type, plan.page, GetPageColumns(m_type, plan.page), sheet);
        sheet->addTab(p, plan.title);
        ConnectPage(p);
        if (!singleLoop) {
            systemGroup.pages.push_back(p);
            continue;
        }
        // Models 1 and 6: "Контур" and "Графики" edit the control loop group.
        const EParamGroup group = plan.week                        ? PARAM_GROUP_WEEK
                                  : plan.page == PARAM_PAGE_PUMPS ? PARAM_GROUP_PUMP
                                                                   : PARAM_GROUP_CONT;
        // The lookup keeps each group once in m_groups, which Pages relies on when it returns the
        // first match.
        auto it = std::find_if(m_groups.begin(), m_groups.end(), [group](const SGroupPages& g) { return g.group == group; });
        if (it == m_groups.end())
            it = m_groups.insert(m_groups.end(), {group, outerIndex, {}});
        it->pages.push_back(p);
    }
    if (!singleLoop)
        m_groups.push_back(systemGroup);
}

void CDKSRZKFormViewParam::ConnectPage(CParamPage* page)
{
    // Page edits are re-emitted as this widget's ParamChanged, which the constructor routes,
    // queued, to OnParamChanged.
    connect(page, &CParamPage::ParamChanged, this, &CDKSRZKFormViewParam::ParamChanged);
}

QTabWidget* CDKSRZKFormViewParam::SystemSheet(int system) const
{
    // Any other number gives nullptr; the entry for system 1 is also nullptr when the sheet was
    // never added, since the array is value-initialised.
    return system == 0 || system == 1 ? m_systemSheets[static_cast<size_t>(system)] : nullptr;
}

CParamPage* CDKSRZKFormViewParam::SystemPage(int system, const QString& title) const
{
    QTabWidget* sheet = SystemSheet(system);
    if (!sheet)
        return nullptr;
    // Nested tab titles stay the plan titles; Refresh retitles only outer tabs. qobject_cast gives
    // nullptr for a tab that is not a CParamPage.
    for (int i = 0; i < sheet->count(); ++i) {
        if (sheet->tabText(i) == title)
            return qobject_cast<CParamPage*>(sheet->widget(i));
    }
    return nullptr;
}

const CDKSRZKFormViewParam::SGroupPages* CDKSRZKFormViewParam::Pages(EParamGroup group) const
{
    for (const SGroupPages& g : m_groups) {
        if (g.group == group)
            return &g;
    }
    return nullptr;
}

void CDKSRZKFormViewParam::SetMuted(bool muted)
{
    // Refresh and LoadEdits mute all pages around their fills and then recompute the flags once
    // themselves.
    for (const SGroupPages& g : m_groups) {
        for (CParamPage* p : g.pages)
            p->SetMuted(muted);
    }
}

QString CDKSRZKFormViewParam::WriteTimeText(const _DATE_TIME_RZK& t) const
{
    const QDateTime when = t.ToDateTime();
    // An unreadable timestamp gives empty text rather than a date.
    if (!when.isValid())
        return {};
    // Models 1 and 6 keep the seconds (in units of 2).
    const bool seconds = IsSingleLoopModel(m_type);
    return RussianDateText(when, seconds ? QStringLiteral(" dd MMM yyyy HH:mm:ss") : QStringLiteral(" dd MMM yyyy HH:mm"));
}

void CDKSRZKFormViewParam::FillGroup(const SGroupPages& g)
{
    CSysFieldValues values;
    // When the bytes cannot be converted, the pages and m_filled keep what they held before.
    if (!FillGroupPageValues(m_type, g.group, m_read.groups[g.group], values))
        return;
    // Kept as the base for BuildGroup, so fields shown on no page go back with the values read.
    m_filled[g.group] = values;
    const bool system = g.group == PARAM_GROUP_SYS_A || g.group == PARAM_GROUP_SYS_B;
    // Non-system groups are always filled with kind 1; system groups use the kind decoded with
    // their values.
    const int kind = system ? values.systemKind : 1;
    for (CParamPage* p : g.pages) {
        p->Fill(values, kind);
        p->SetWriteTime(WriteTimeText(values.timeWritten));
    }
}

void CDKSRZKFormViewParam::Refresh(const SParamGroupSet& groups, const QDateTime& readTime)
{
    SetMuted(true);
    m_read = groups;
    // Forced to this view's model, so later comparisons in LoadEdits and BuildGroups match even if
    // the caller's set says otherwise.
    m_read.type_dev = m_type;
    m_hasRead = true;
    m_readTime->setText(readTime.isValid() ? RussianDateText(readTime, QStringLiteral(" dd MMM yyyy HH:mm:ss"))
                                           : QString());
    // The tab's enabled state set here is what IsSwitchedOff reads, so it must be set before the
    // fills and the flag recompute below.
    if (IsTwoSystemModel(m_type)) {
        for (int system = 0; system < 2; ++system) {
            const EParamGroup g = system == 0 ? PARAM_GROUP_SYS_A : PARAM_GROUP_SYS_B;
            const int kind = SystemKindOf(m_read.groups[g]);
            const int index = Pages(g)->outerIndex;
            m_outer->setTabText(index, GetSystemKindName(kind));
            m_outer->setTabEnabled(index, kind != 0);
            m_outer->widget(index)->setEnabled(kind != 0);
        }
    }
    for (const SGroupPages& g : m_groups)
        FillGroup(g);
    SetMuted(false);
    // All groups are recomputed, not just the active tab's, because every page was refilled.
    RecomputeFlags(true);
}

bool CDKSRZKFormViewParam::LoadEdits(const SParamGroupSet& set)
{
    // Returns false without touching any page before the first Refresh or for a set of another
    // model.
    if (!m_hasRead || set.type_dev != m_type)
        return false;
    SetMuted(true);
    for (const SGroupPages& g : m_groups) {
        CSysFieldValues values;
        // A group whose bytes in the set do not convert keeps its current page values.
        if (!FillGroupPageValues(m_type, g.group, set.groups[g.group], values))
            continue;
        const bool system = g.group == PARAM_GROUP_SYS_A || g.group == PARAM_GROUP_SYS_B;
        // The kind comes from the read bytes, not from the set, and m_filled is left alone, so
        // BuildGroup still starts from what was read.
        const int kind = system ? SystemKindOf(m_read.groups[g.group]) : 1;
        for (CParamPage* p : g.pages)
            p->Fill(values, kind);
    }
    SetMuted(false);
    RecomputeFlags(true);
    return true;
}

QByteArray CDKSRZKFormViewParam::BuildGroup(EParamGroup group) const
{
    const SGroupPages* g = Pages(group);
    if (!g)
        return {};
    // Fields on no page of the model keep what was read.
    CSysFieldValues values = m_filled[group];
    for (CParamPage* p : g->pages)
        p->Collect(values);
    return BuildGroupFromPageValues(m_type, group, values, m_read.groups[group]);
}

bool CDKSRZKFormViewParam::IsGroupValid(EParamGroup group) const
{
    const SGroupPages* g = Pages(group);
    if (!g)
        return false;
    // A group with no pages counts as valid.
    return std::all_of(g->pages.begin(), g->pages.end(), [](const CParamPage* p) { return p->IsValid(); });
}

bool CDKSRZKFormViewParam::Validate() const
{
    for (const SGroupPages& g : m_groups) {
        // Only flagged groups are checked. ComputeFlag clears the flag of an invalid group, so
        // this catches groups that became invalid after their flag was last computed.
        if (m_flags[g.group] && !IsGroupValid(g.group))
            return false;
    }
    return true;
}

SParamGroupSet CDKSRZKFormViewParam::BuildGroups() const
{
    SParamGroupSet set;
    set.type_dev = m_type;
    if (!m_hasRead)
        return set;
    for (const SGroupPages& g : m_groups) {
        // Groups never read or read with the wrong size are skipped, leaving empty bytes and an
        // unset mark in the result.
        if (static_cast<unsigned>(m_read.groups[g.group].size()) != GetParamGroupSize(m_type, g.group))
            continue;
        // A switched-off system goes back as it was read: nobody could edit it.
        set.groups[g.group] = IsSwitchedOff(g.group) ? m_read.groups[g.group] : BuildGroup(g.group);
        set.marks[g.group] = m_flags[g.group];
    }
    return set;
}

bool CDKSRZKFormViewParam::HasRead(EParamGroup group) const
{
    const QByteArray& read = m_read.groups[group];
    // Needs a non-empty block of exactly the model's size for the group.
    return m_hasRead && !read.isEmpty() && static_cast<unsigned>(read.size()) == GetParamGroupSize(m_type, group);
}

bool CDKSRZKFormViewParam::IsSwitchedOff(EParamGroup group) const
{
    // A system the device has switched off shows a disabled tab nobody can edit.
    if (group != PARAM_GROUP_SYS_A && group != PARAM_GROUP_SYS_B)
        return false;
    const SGroupPages* g = Pages(group);
    // Only on two-system models, and only from the tab state Refresh set from the kind byte.
    return g && IsTwoSystemModel(m_type) && !m_outer->isTabEnabled(g->outerIndex);
}

bool CDKSRZKFormViewParam::ComputeFlag(EParamGroup group) const
{
    if (!HasRead(group) || IsSwitchedOff(group))
        return false;
    if (!IsGroupValid(group))
        return false;
    // False when the group is unread, switched off or invalid; otherwise true only if the rebuilt
    // bytes differ from those read.
    return ParamGroupDiffers(m_type, group, BuildGroup(group), m_read.groups[group]);
}

bool CDKSRZKFormViewParam::IsGroupToSend(EParamGroup group) const
{
    const SGroupPages* g = Pages(group);
    if (!g || !HasRead(group) || IsSwitchedOff(group))
        return false;
    // Unlike ComputeFlag, a group with an edited invalid field counts even though it is invalid,
    // so the write can report it.
    if (std::any_of(g->pages.begin(), g->pages.end(), [](const CParamPage* p) { return p->HasEditedInvalidField(); }))
        return true;
    return ParamGroupDiffers(m_type, group, BuildGroup(group), m_read.groups[group]);
}

QStringList CDKSRZKFormViewParam::InvalidPageNames(EParamGroup group) const
{
    QStringList names;
    const SGroupPages* g = Pages(group);
    if (!g)
        return names;
    for (const CParamPage* p : g->pages) {
        if (p->IsValid())
            continue;
        // Starts from the outer tab text, for example "Настройки датчиков" for the sensor page. A
        // page found in a nested sheet gets " — " and its nested tab title appended. The
        // const_cast is needed because indexOf takes a non-const widget.
        const QString outer = m_outer->tabText(g->outerIndex);
        QString name = outer;
        for (QTabWidget* sheet : m_systemSheets) {
            const int at = sheet ? sheet->indexOf(const_cast<CParamPage*>(p)) : -1;
            if (at >= 0)
                name = QStringLiteral("%1 — %2").arg(outer, sheet->tabText(at));
        }
        names << name;
    }
    return names;
}

bool CDKSRZKFormViewParam::HasUnwrittenEdits() const
{
    // Computes the flags now without storing them, so edits whose queued signal has not yet run
    // are still seen.
    return std::any_of(m_groups.begin(), m_groups.end(), [this](const SGroupPages& g) { return ComputeFlag(g.group); });
}

void CDKSRZKFormViewParam::RecomputeFlags(bool all)
{
    // The pages of the active outer tab; models 1 and 6 recompute their four groups together.
    const bool every = all || IsSingleLoopModel(m_type);
    const int active = m_outer->currentIndex();
    for (const SGroupPages& g : m_groups) {
        if (every || g.outerIndex == active)
            m_flags[g.group] = ComputeFlag(g.group);
    }
    // Groups absent from m_groups keep their initial false flag.
    const bool changes = std::any_of(m_flags.begin(), m_flags.end(), [](bool f) { return f; });
    // Emitted only on a transition, so listeners see one signal per change of HasChanges.
    if (changes != m_changes) {
        m_changes = changes;
        emit ChangesChanged();
    }
}

void CDKSRZKFormViewParam::OnParamChanged()
{
    RecomputeFlags(false);
}

void CDKSRZKFormViewParam::SetStored(bool stored, const QDateTime& readTime)
{
    // Refresh never changes a page's own enabled state, so pages disabled here stay disabled until
    // SetStored(false) is called.
    m_stored = stored;
    m_storedNote->setVisible(stored);
    m_storedNote->setText(stored ? QStringLiteral("Настройки из базы данных от %1; считайте параметры из прибора, "
                                                  "чтобы изменить их")
                                       .arg(readTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                                 : QString());
    // Stored settings are looked at, never edited: every field stays disabled until a read.
    for (const SGroupPages& g : m_groups)
        for (CParamPage* page : g.pages)
            page->setEnabled(!stored);
}
