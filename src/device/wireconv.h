#pragma once

#include <QByteArray>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

// Regulators send every 16-bit and 32-bit field big-endian (a 32-bit field is one value over two
// registers, high register first); in memory and in stored blobs the same fields are
// little-endian. Which bytes of a block are such fields is data: a table of runs per record type,
// walked by one routine. Reversing a field's bytes is its own inverse, so the same call converts
// wire to host and host to wire.

static_assert(std::endian::native == std::endian::little,
              "records are kept little-endian in memory and in stored blobs");

// `count` consecutive fields of `width` bytes (2 or 4) starting at `offset`.
struct SWireRun
{
    uint16_t offset = 0;
    uint8_t width = 2;
    uint8_t count = 1;
};

// A record type: its name, size in bytes and the multi-byte fields. Bytes not covered by a run
// are single bytes or texts and keep their order.
struct SWireLayout
{
    const char* name = "";
    uint16_t size = 0;
    std::span<const SWireRun> runs;
};

// Reverses, in place, every field of the layout that lies inside the first `size` bytes.
void SwapWireFields(uint8_t* block, size_t size, const SWireLayout& layout);

// True when every run has width 2 or 4, lies inside the record and no two runs overlap.
bool IsLayoutSound(const SWireLayout& layout);

// Little-endian access to host-order bytes at an offset (the caller keeps inside the block).
inline uint16_t HostU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t HostU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutHostU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutHostU32(uint8_t* p, uint32_t v)
{
    PutHostU16(p, static_cast<uint16_t>(v));
    PutHostU16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline const uint8_t* ByteData(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

// Base of every device record: a plain struct whose members are the host-order block, byte for
// byte. R supplies `static const SWireLayout& Layout()`. The struct keeps no other state, so it can
// be copied into and out of byte arrays and database blobs as it is.
template <typename R>
struct TWireRecord
{
    // Fills the record from bytes in device order; fails (record unchanged) unless exactly the size.
    bool FromWire(const uint8_t* bytes, size_t size)
    {
        if (!FromHost(bytes, size))
            return false;
        SwapWireFields(Bytes(), sizeof(R), R::Layout());
        return true;
    }
    bool FromWire(const QByteArray& bytes) { return FromWire(ByteData(bytes), static_cast<size_t>(bytes.size())); }

    // Fills the record from host-order bytes (a stored blob, a data item); exactly the size.
    bool FromHost(const uint8_t* bytes, size_t size)
    {
        static_assert(std::is_trivially_copyable_v<R> && std::is_standard_layout_v<R>);
        if (bytes == nullptr || size != sizeof(R))
            return false;
        std::memcpy(Bytes(), bytes, sizeof(R));
        return true;
    }
    bool FromHost(const QByteArray& bytes) { return FromHost(ByteData(bytes), static_cast<size_t>(bytes.size())); }

    // The record in device order, ready for a register write.
    QByteArray ToWire() const
    {
        QByteArray out = ToHost();
        SwapWireFields(reinterpret_cast<uint8_t*>(out.data()), static_cast<size_t>(out.size()), R::Layout());
        return out;
    }
    // The record's host-order bytes.
    QByteArray ToHost() const { return QByteArray(reinterpret_cast<const char*>(Bytes()), sizeof(R)); }

    // Offset access for table-driven users (parameter pages, value texts); 0 outside the record.
    uint8_t U8(size_t off) const { return off < sizeof(R) ? Bytes()[off] : 0; }
    int8_t I8(size_t off) const { return static_cast<int8_t>(U8(off)); }
    uint16_t U16(size_t off) const { return off + 2 <= sizeof(R) ? HostU16(Bytes() + off) : 0; }
    int16_t I16(size_t off) const { return static_cast<int16_t>(U16(off)); }
    uint32_t U32(size_t off) const { return off + 4 <= sizeof(R) ? HostU32(Bytes() + off) : 0; }
    void SetU8(size_t off, uint8_t v)
    {
        if (off < sizeof(R))
            Bytes()[off] = v;
    }
    void SetU16(size_t off, uint16_t v)
    {
        if (off + 2 <= sizeof(R))
            PutHostU16(Bytes() + off, v);
    }
    void SetU32(size_t off, uint32_t v)
    {
        if (off + 4 <= sizeof(R))
            PutHostU32(Bytes() + off, v);
    }

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(static_cast<R*>(this)); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(static_cast<const R*>(this)); }
};

// Every record layout the device layer knows, for checks that walk them all.
std::span<const SWireLayout* const> AllWireLayouts();
