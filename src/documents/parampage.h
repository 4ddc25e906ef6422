#pragma once

#include "device/paramranges.h"
#include "device/systemblock.h"

#include <QWidget>

#include <map>
#include <vector>

class CEditReal;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

// One page of the parameter pages: the fields of one table page (or the weekly program grid),
// built from the core's field tables, with the group's time of the last writing below. The page
// fills its controls from page values and gives them back; a field the user has not touched
// gives back exactly the value it was filled with, so display rounding never counts as a change.
class CParamPage : public QWidget
{
    Q_OBJECT
public:
    // A block of fields of a page: the table fields it shows under its headings, in one of the
    // page's columns (blocks of one column stand one below the other).
    struct SColumn
    {
        int column;
        QString title;     // empty: no heading
        QString subtitle;  // second heading line
        std::vector<const SSysField*> fields;
    };

    CParamPage(int type_dev, EParamPage page, const std::vector<SColumn>& columns, QWidget* parent = nullptr);
    // The weekly program grid (7 days × 4 switching hours).
    CParamPage(int type_dev, QWidget* parent = nullptr);

    bool IsWeekPage() const { return m_week; }
    EParamPage Page() const { return m_page; }

    // Shows the values; a system page relabels and re-ranges the fields that follow the kind.
    void Fill(const CSysFieldValues& values, int systemKind);
    // Writes the values of the page's fields (the weekly hours for the grid) into `values`.
    void Collect(CSysFieldValues& values) const;
    // True when every number of the page holds a valid value.
    bool IsValid() const;
    // True when a number the user has typed over (its text is no longer the one filled in)
    // holds no valid value.
    bool HasEditedInvalidField() const;
    void SetSystemKind(int kind);
    void SetWriteTime(const QString& text);

    // While muted, edits post nothing.
    void SetMuted(bool muted) { m_muted = muted; }

    // Controls by id, for tests and the tour.
    CEditReal* Edit(int control) const;
    QComboBox* Combo(int control) const;
    QCheckBox* Check(int control) const;
    QLabel* Label(int control) const;
    CEditReal* WeekCell(int day, int column) const;
    QLabel* WriteTimeLabel() const { return m_writeTime; }

signals:
    // Posted on every edit: a text, a list selection, a check box, a step of a spin.
    void ParamChanged();

private:
    struct SControl
    {
        const SSysField* field = nullptr;
        QLabel* label = nullptr;
        CEditReal* edit = nullptr;
        QComboBox* combo = nullptr;
        QCheckBox* check = nullptr;
        bool filled = false;
        double filledValue = 0.0;
        QString filledText;
        int filledIndex = -1;
    };

    void AddField(QGridLayout* grid, int row, int column, const SSysField* field);
    void AddWriteTime(QGridLayout* grid, int row, int span);
    CEditReal* MakeEdit(const SParamRange* range);
    void ApplyRange(CEditReal* edit, const SParamRange* range);
    void ShowInitial();
    void Changed();
    double ValueOf(const SControl& c) const;

    int m_type;
    EParamPage m_page = PARAM_PAGE_LOOP;
    bool m_week = false;
    bool m_muted = false;
    int m_kind = 1;
    std::map<int, SControl> m_controls;
    std::vector<CEditReal*> m_weekCells;  // in block order
    std::vector<double> m_weekFilled;
    std::vector<QString> m_weekFilledText;
    QLabel* m_writeTime = nullptr;
};
