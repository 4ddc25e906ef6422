#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// Connection kinds as stored in t_connect.type_connect.
enum EConnectType : int
{
    CONNECT_NONE = 0,
    CONNECT_COM = 1,
    CONNECT_MODEM = 2,
    CONNECT_TCPIP = 3,
};

// Settings of one network's connection, named by their database columns.
class CChannelParamBase
{
public:
    explicit CChannelParamBase(int kind) : type_connect(kind) {}
    virtual ~CChannelParamBase() = default;
    virtual std::unique_ptr<CChannelParamBase> Clone() const = 0;
    virtual bool Equals(const CChannelParamBase& other) const = 0;

    int type_connect;

protected:
    CChannelParamBase(const CChannelParamBase&) = default;
    CChannelParamBase& operator=(const CChannelParamBase&) = default;
};

// Serial port settings (kind 1); the defaults are those of a new network.
class CChannelParamCOM : public CChannelParamBase
{
public:
    CChannelParamCOM() : CChannelParamBase(CONNECT_COM) {}
    CChannelParamCOM(const CChannelParamCOM&) = default;
    CChannelParamCOM& operator=(const CChannelParamCOM&) = default;
    std::unique_ptr<CChannelParamBase> Clone() const override;
    bool Equals(const CChannelParamBase& other) const override;
    bool SerialEquals(const CChannelParamCOM& other) const;

    uint8_t num_com = 1;
    uint32_t baud = 115200;
    uint8_t paritet = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stop_bits = 0;  // 0 one, 1 one and a half, 2 two
    uint32_t del_answ = 1000;
    uint16_t del_bytes_max = 300;

protected:
    explicit CChannelParamCOM(int kind) : CChannelParamBase(kind) {}
};

// Modem settings (kind 2): the serial settings of the modem's port, then the dialling ones.
class CChannelParamModem : public CChannelParamCOM
{
public:
    CChannelParamModem();
    CChannelParamModem(const CChannelParamModem&) = default;
    CChannelParamModem& operator=(const CChannelParamModem&) = default;
    std::unique_ptr<CChannelParamBase> Clone() const override;
    bool Equals(const CChannelParamBase& other) const override;

    uint32_t del_ring = 30000;
    QString num_tel;
};

// TCP/IP settings (kind 3).
class CChannelParamTCPIP : public CChannelParamBase
{
public:
    CChannelParamTCPIP() : CChannelParamBase(CONNECT_TCPIP) {}
    CChannelParamTCPIP(const CChannelParamTCPIP&) = default;
    CChannelParamTCPIP& operator=(const CChannelParamTCPIP&) = default;
    std::unique_ptr<CChannelParamBase> Clone() const override;
    bool Equals(const CChannelParamBase& other) const override;

    QString ip;
    uint16_t port = 10001;
    uint16_t del_open = 6000;  // 0 means 25000
    uint32_t del_answ = 500;
    uint16_t del_bytes_max = 200;
};

inline bool operator==(const CChannelParamBase& a, const CChannelParamBase& b)
{
    return a.Equals(b);
}
