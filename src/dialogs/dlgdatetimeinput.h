#pragma once

#include <QBasicTimer>
#include <QDialog>

#include <cstdint>
#include <functional>

class QDateTimeEdit;
class QToolButton;

// "Ввод даты и времени": the date and time to set in the device. The picker follows the
// computer's clock every second until the user changes it; the small button brings it back
// to the clock.
class CDlgDateTimeInput : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgDateTimeInput(QWidget* parent = nullptr);

    // After OK: the chosen time (seconds since 1970) and whether the user entered it.
    int64_t GetChosenTime() const { return m_chosen; }
    bool IsOwnTime() const { return m_ownTime; }

    QDateTimeEdit* Picker() const { return m_picker; }
    QToolButton* ClockButton() const { return m_clockButton; }
    bool IsFollowingClock() const { return m_timer.isActive(); }
    // The computer's clock; tests give their own.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // One tick of the one-second timer.
    void Tick();

    void accept() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ShowClock();
    void OnUserChange();
    void OnBackToClock();

    QDateTimeEdit* m_picker = nullptr;
    QToolButton* m_clockButton = nullptr;
    QBasicTimer m_timer;
    std::function<int64_t()> m_clock;
    bool m_settingClock = false;
    int64_t m_chosen = 0;
    bool m_ownTime = false;
};
