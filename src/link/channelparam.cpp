/*
 * Copies and compares connection records. Each Equals first checks type_connect, which the
 * constructors tie to the class, and only then casts the other record to its own class.
 */
#include "link/channelparam.h"

std::unique_ptr<CChannelParamBase> CChannelParamCOM::Clone() const
{
    return std::make_unique<CChannelParamCOM>(*this);
}

// type_connect is left out, so the modem record reuses this comparison for its serial part.
bool CChannelParamCOM::SerialEquals(const CChannelParamCOM& o) const
{
    return num_com == o.num_com && baud == o.baud && paritet == o.paritet && stop_bits == o.stop_bits
        && del_answ == o.del_answ && del_bytes_max == o.del_bytes_max;
}

bool CChannelParamCOM::Equals(const CChannelParamBase& other) const
{
    if (other.type_connect != type_connect)
        return false;
    return SerialEquals(static_cast<const CChannelParamCOM&>(other));
}

// A modem's port starts from different defaults than a plain serial line: 9600 bit/s, del_answ
// 5000 and del_bytes_max 300.
CChannelParamModem::CChannelParamModem() : CChannelParamCOM(CONNECT_MODEM)
{
    baud = 9600;
    del_answ = 5000;
    del_bytes_max = 300;
}

std::unique_ptr<CChannelParamBase> CChannelParamModem::Clone() const
{
    return std::make_unique<CChannelParamModem>(*this);
}

bool CChannelParamModem::Equals(const CChannelParamBase& other) const
{
    if (other.type_connect != type_connect)
        return false;
    const auto& o = static_cast<const CChannelParamModem&>(other);
    return SerialEquals(o) && del_ring == o.del_ring && num_tel == o.num_tel;
}

std::unique_ptr<CChannelParamBase> CChannelParamTCPIP::Clone() const
{
    return std::make_unique<CChannelParamTCPIP>(*this);
}

bool CChannelParamTCPIP::Equals(const CChannelParamBase& other) const
{
    if (other.type_connect != type_connect)
        return false;
    const auto& o = static_cast<const CChannelParamTCPIP&>(other);
    return ip == o.ip && port == o.port && del_open == o.del_open && del_answ == o.del_answ
        && del_bytes_max == o.del_bytes_max;
}
