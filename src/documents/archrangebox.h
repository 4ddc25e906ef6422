#pragma once

#include <QGroupBox>

#include <cstdint>

class CSpinArrows;
class QDateTimeEdit;

// "Считывать архивы": the first ("с") and last ("по") hour of the archive span to read, each
// a date-and-hour picker with spin arrows that step it by one hour. The pickers keep each
// other in order: "с" never goes past "по". The arrows hold no value and never move; a step
// that would leave the picker's limits is ignored. Times are seconds since 1970.
class CArchRangeBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit CArchRangeBox(QWidget* parent = nullptr);

    // Both pickers span `capacity` hours ending at `reference`: "по" shows the reference hour,
    // "с" the hour capacity - 1 hours before it; these are the limits until widened.
    void SetFullRange(int64_t reference, unsigned capacity);

    // Lowers the limit of "с" to `first` when that is older; the hours shown stay.
    void WidenFirstLimit(int64_t first);
    // Raises the limit of "по" to `last` when that is newer; the hours shown stay.
    void ExtendLastLimit(int64_t last);

    int64_t GetFirstHour() const;
    int64_t GetLastHour() const;
    // Shows `first` in "с", kept within its limits.
    void ProposeFirstHour(int64_t first);
    // Moves a picker by `hours` (may be negative); false when that leaves its limits.
    bool StepFirstHour(int hours);
    bool StepLastHour(int hours);

    QDateTimeEdit* FirstPicker() const { return m_first; }
    QDateTimeEdit* LastPicker() const { return m_last; }
    CSpinArrows* FirstSpin() const { return m_firstSpin; }
    CSpinArrows* LastSpin() const { return m_lastSpin; }

signals:
    // The first or the last hour has changed.
    void RangeChanged();

private:
    void OnFirstChanged();
    void OnLastChanged();

    QDateTimeEdit* m_first = nullptr;
    QDateTimeEdit* m_last = nullptr;
    CSpinArrows* m_firstSpin = nullptr;
    CSpinArrows* m_lastSpin = nullptr;
};

// Adds `n` hours to a time (n may be negative).
inline int64_t AddHours(int64_t time, int n)
{
    return time + static_cast<int64_t>(n) * 3600;
}
