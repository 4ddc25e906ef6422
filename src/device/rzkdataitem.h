#pragma once

#include "device/paramtaskio.h"
#include "device/rzkarchrec.h"
#include "device/rzktime.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Validity of held device data.
class CRZKDataBase
{
public:
    enum : int32_t
    {
        STATE_VALID = 0,
        STATE_EMPTY = 1,
    };

    CRZKDataBase() = default;
    CRZKDataBase(const CRZKDataBase&) = default;
    CRZKDataBase& operator=(const CRZKDataBase&) = default;
    virtual ~CRZKDataBase() = default;

    // Copies the state only.
    virtual void Assign(const CRZKDataBase& other) { m_state = other.m_state; }
    virtual void Reset() { m_state = STATE_EMPTY; }

    int32_t GetState() const { return m_state; }
    bool IsValid() const { return m_state == STATE_VALID; }

protected:
    int32_t m_state = STATE_EMPTY;
};

// One device block of a known kind (ERZKBlockKind) in host order, with the time it was read.
class CRZKDataItem : public CRZKDataBase
{
public:
    // Return codes of SetBlock.
    enum : int
    {
        SET_OK = 0,
        SET_BAD_FORMAT = 2,
    };

    void Reset() override;
    void Copy(const CRZKDataItem& other);

    // Resets the item, then takes `count` bytes of a block of `kind`. Fails with 2 when the bytes
    // are missing or their count is not the kind's size (kinds other than 1..5 always fail).
    int SetBlock(int kind, const uint8_t* bytes, size_t count);

    int GetKind() const { return m_kind; }
    const QByteArray& GetBytes() const { return m_bytes; }
    const uint8_t* Data() const { return ByteData(m_bytes); }
    // Seconds since 1970-01-01 UTC when SetBlock took the bytes.
    int64_t GetTimeRead() const { return m_timeRead; }

    // Archive records: the packed hour (bytes 0..3) and the check byte (byte 31).
    _DATE_TIME_RZK GetTimeStamp() const;
    uint8_t GetCheckByte() const;

private:
    int32_t m_kind = 0;
    QByteArray m_bytes;
    int64_t m_timeRead = 0;
};

// The hourly archive records of one reading, newest first as the device delivered them.
class CRZKDataItemArchBlock : public CRZKDataBase
{
public:
    void Reset() override;
    void Copy(const CRZKDataItemArchBlock& other);

    const CArrayEx<CRZKDataItem>& GetItems() const { return m_items; }
    size_t GetCount() const { return m_items.size(); }
    // Record kind of the block (that of its first record), 0 when empty.
    int GetKind() const { return m_items.empty() ? 0 : m_items.front().GetKind(); }

    // Appends a record; the block becomes valid.
    void Append(const CRZKDataItem& item);

    // Removes records whose check byte is not 0 or whose hour is not a calendar date and time;
    // the others keep their order. Only on a valid block; a block left without records is empty.
    void DropInvalidRecords();

private:
    CArrayEx<CRZKDataItem> m_items;
};

// Outcome of building an archive block.
enum EArchBlockResult : int
{
    ARCH_BLOCK_OK = 0,
    ARCH_BLOCK_EMPTY = 1,       // "Доступ к данным невозможен, т.к. они не были инициализированы..."
    ARCH_BLOCK_BAD_FORMAT = 2,  // "Данные имеют ошибочный формат."
};

// Builds the block from the output of the archive read: `count` slots of 34 bytes (length byte,
// reference type, 32-byte record). Fails with 2 when the bytes are too few or a record is refused,
// with 1 when no record results; on failure the block is left reset.
int BuildArchBlock(int kind, const QByteArray& data, unsigned count, CRZKDataItemArchBlock& block);
// The user's text of a BuildArchBlock result, empty for success.
QString ArchBlockErrorText(int result);

// Bytes per record in the archive read output.
constexpr unsigned ARCH_SLOT_SIZE = 34;
