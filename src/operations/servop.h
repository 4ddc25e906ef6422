#pragma once

#include "operations/deviceoperation.h"

#include <cstdint>
#include <functional>

// The service operations on one device, picked by an operation code.
class CServOp : public CDeviceOperation
{
public:
    enum EOpCode : int
    {
        OP_TIME_SYNC = 0,       // clock correction within the hour
        OP_TIME_SET = 1,        // full date and time setting
        OP_SET_PORT = 2,        // not used by any command
        OP_SET_ADDRESS = 3,     // not used by any command
        OP_READ_SERVICE = 4,    // not used by any command
        OP_MOVE_FLAP = 5,       // valve movement
    };

    CServOp(const CParamTaskIO& task, int opCode);
    QString GetCaption() const override;
    QString JournalDetail() const override;

    int GetOpCode() const { return m_opCode; }

    // Full setting: the time to write when the user chose one (seconds since 1970); without
    // it the computer's time at the moment of writing goes out.
    void SetTimeToSet(int64_t time, bool ownTime);
    // Valve movement: signed percentage of the full stroke (positive opens), system B or A.
    void SetFlapMove(double stroke, bool systemB);

    // The clock correction's difference (computer − device, seconds), once read.
    int64_t GetClockDiff() const { return m_clockDiff; }
    // Whether the clock correction wrote the device clock.
    bool GetClockWritten() const { return m_clockWritten; }
    // The time the full setting wrote into the device (seconds since 1970), once written.
    int64_t GetTimeWritten() const { return m_timeWritten; }

    // The computer's clock (seconds since 1970); the system clock unless a test sets one.
    void SetComputerClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

protected:
    bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) override;

private:
    bool CorrectClock(COperationFrame& frame, CDeviceIO_RZK& dev);

    int m_opCode;
    int64_t m_timeToSet;
    bool m_ownTime = false;
    double m_stroke = 0.0;
    bool m_systemB = false;
    int64_t m_clockDiff = 0;
    std::function<int64_t()> m_clock;
    bool m_clockWritten = false;
    int64_t m_timeWritten = 0;
};
