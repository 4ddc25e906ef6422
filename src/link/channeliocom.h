#pragma once

#include "link/channelio.h"
#include "link/serialport.h"

#include <QString>

class CChannelParamCOM;

// Serial port connection. The port number is turned into a device by the serial port map
// (CSerialPortMap); the port is opened exclusively with 8 data bits and no flow control.
class CChannelIOCOM : public CChannelIOBase
{
public:
    CChannelIOCOM(COperationContext* ctx, std::atomic<int>* running);
    ~CChannelIOCOM() override;

    int SetParam(const CChannelParamBase& param) override;

    int Open() override;
    int Close(bool report) override;
    int Write(const uint8_t* bytes, unsigned count) override;
    int Read(uint8_t* buffer, unsigned count) override;
    int GetRxCount() override;

    // Time of one character at this speed (10 bits), whole milliseconds, at least 1, plus 1
    // at 9600 bit/s and below. Read and write timeouts are built from it.
    static unsigned CharTimeMs(uint32_t baud);

protected:
    bool PollRxCount(unsigned& count) override;
    void BlockForInput(int ms, int wakeFd) override;
    // Ten bits a character at the port's speed: no character comes faster.
    int64_t LineTimeUs(unsigned count) const override;
    // Opens and sets up the port; reports and returns 0 on failure.
    int OpenPort();
    void ClosePort();
    void ReportSerialError(const CSerialException& e);
    // Takes the serial settings shared by the COM and modem records.
    void CopySerial(const CChannelParamCOM& com);

    uint8_t num_com = 0;
    uint32_t baud = 0;
    uint8_t paritet = 0;
    uint8_t stop_bits = 0;
    unsigned m_charTime = 1;
    CSerialPort m_port;
};
