#pragma once

#include "device/systemblock.h"
#include "operations/paramgroups.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class CParamPage;
class QLabel;
class QTabWidget;

// The parameters page of a device window: the read time and the outer sheet of the model's
// settings pages, generated from the core's field tables. It is filled from the document's
// groups (hint 2), keeps one change flag per group and builds the groups the write sends.
class CDKSRZKFormViewParam : public QWidget
{
    Q_OBJECT
public:
    explicit CDKSRZKFormViewParam(int type_dev, QWidget* parent = nullptr);

    int GetTypeDev() const { return m_type; }

    // Shows the groups last read (hint 2): every page filled, system tabs retitled, flags anew.
    void Refresh(const SParamGroupSet& groups, const QDateTime& readTime);

    // Marks the shown groups as taken from the database (read-only, with a line that says so)
    // or as read from the device (editable).
    void SetStored(bool stored, const QDateTime& readTime);
    bool IsStored() const { return m_stored; }
    QLabel* StoredNote() const { return m_storedNote; }
    // Puts the values of another set of the model into the pages as edits against the groups
    // last read: each group that differs is flagged and written the usual way. Bytes no page
    // shows, and the system kinds, stay as read. False (nothing changed) before a read or for
    // another model.
    bool LoadEdits(const SParamGroupSet& set);

    // True when any group waits to be written (the OR of the flags).
    bool HasChanges() const { return m_changes; }
    bool IsGroupChanged(EParamGroup group) const { return m_flags[group]; }
    // The groups as the pages show them, in host order, each marked with its flag. Groups never
    // read are left empty.
    SParamGroupSet BuildGroups() const;
    QByteArray BuildGroup(EParamGroup group) const;
    // True when every number on the pages of the group holds a valid value.
    bool IsGroupValid(EParamGroup group) const;
    // True when every changed group is valid (what the write may send).
    bool Validate() const;
    // True when the group goes out on a write: its system is switched on and its pages differ
    // from what was read, whether through valid values or through numbers typed over wrongly.
    bool IsGroupToSend(EParamGroup group) const;
    // The pages of the group that hold a number without a valid value ("Настройки датчиков",
    // "<system tab> — <page>").
    QStringList InvalidPageNames(EParamGroup group) const;
    // True when some group holds valid edits not yet written, judged now rather than from the
    // flags an edit updates later.
    bool HasUnwrittenEdits() const;

    // The pages, for tests, the tour and the document's tab view.
    QTabWidget* OuterSheet() const { return m_outer; }
    QTabWidget* SystemSheet(int system) const;
    CParamPage* SensorPage() const { return m_sensorPage; }
    // A nested page of system 0 (A) or 1 (B) by its title; nullptr when the model has none.
    CParamPage* SystemPage(int system, const QString& title) const;
    QLabel* ReadTimeLabel() const { return m_readTime; }

signals:
    // Posted by every page on an edit (queued).
    void ParamChanged();
    // The answer of HasChanges() may have changed.
    void ChangesChanged();

private:
    struct SGroupPages
    {
        EParamGroup group;
        int outerIndex;
        std::vector<CParamPage*> pages;
    };

    void AddSystemSheet(int system);
    void ConnectPage(CParamPage* page);
    void SetMuted(bool muted);
    void FillGroup(const SGroupPages& g);
    void OnParamChanged();
    void RecomputeFlags(bool all);
    bool ComputeFlag(EParamGroup group) const;
    bool IsSwitchedOff(EParamGroup group) const;
    bool HasRead(EParamGroup group) const;
    const SGroupPages* Pages(EParamGroup group) const;
    QString WriteTimeText(const _DATE_TIME_RZK& t) const;

    int m_type;
    QLabel* m_readTime = nullptr;
    QLabel* m_storedNote = nullptr;
    bool m_stored = false;
    QTabWidget* m_outer = nullptr;
    std::array<QTabWidget*, 2> m_systemSheets{};
    CParamPage* m_sensorPage = nullptr;
    std::vector<SGroupPages> m_groups;
    SParamGroupSet m_read;
    bool m_hasRead = false;
    std::array<CSysFieldValues, PARAM_GROUP_COUNT> m_filled;
    std::array<bool, PARAM_GROUP_COUNT> m_flags{};
    bool m_changes = false;
};
