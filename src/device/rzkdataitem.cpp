/*
 * Holds blocks read from a device. CRZKDataItem keeps one block's bytes with its kind and the time
 * it was read, and CRZKDataItemArchBlock keeps a list of such items. BuildArchBlock cuts the
 * archive-read output into 34-byte slots and passes the 32-byte record inside each slot to
 * SetBlock. DropInvalidRecords can then filter that list by check byte and calendar validity.
 * SetBlock and Append make their object valid, and Reset returns it to empty.
 */
#include "device/rzkdataitem.h"

#include <QDateTime>

void CRZKDataItem::Reset()
{
    CRZKDataBase::Reset();
    m_kind = 0;
    m_bytes.clear();
}

// Assign copies only the state, so the kind, the bytes and the original read time are copied here.
void CRZKDataItem::Copy(const CRZKDataItem& other)
{
    Assign(other);
    m_kind = other.m_kind;
    m_bytes = other.m_bytes;
    m_timeRead = other.m_timeRead;
}

int CRZKDataItem::SetBlock(int kind, const uint8_t* bytes, size_t count)
{
    // Resetting first means a refused block leaves an empty item rather than the previous one.
    Reset();
    const unsigned size = GetBlockKindSize(kind);
    // The size must match exactly. For example, kind 2 needs 64 bytes, while kinds 1, 3, 4 and 5
    // need 32.
    if (bytes == nullptr || size == 0 || count != size)
        return SET_BAD_FORMAT;
    m_kind = kind;
    m_bytes = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    m_timeRead = QDateTime::currentSecsSinceEpoch();
    m_state = STATE_VALID;
    return SET_OK;
}

_DATE_TIME_RZK CRZKDataItem::GetTimeStamp() const
{
    // Blocks shorter than 4 bytes give a default-constructed stamp.
    if (m_bytes.size() < 4)
        return {};
    return _DATE_TIME_RZK::FromRaw(HostU32(Data()));
}

uint8_t CRZKDataItem::GetCheckByte() const
{
    // Byte 31, or 0 for blocks shorter than 32 bytes.
    return m_bytes.size() >= static_cast<qsizetype>(ARCH_REC_SIZE) ? Data()[ARCH_REC_SIZE - 1] : 0;
}

void CRZKDataItemArchBlock::Reset()
{
    CRZKDataBase::Reset();
    m_items.clear();
}

void CRZKDataItemArchBlock::Copy(const CRZKDataItemArchBlock& other)
{
    Assign(other);
    m_items = other.m_items;
}

void CRZKDataItemArchBlock::Append(const CRZKDataItem& item)
{
    m_items.push_back(item);
    // The block becomes valid whatever the state of the appended item.
    m_state = STATE_VALID;
}

void CRZKDataItemArchBlock::DropInvalidRecords()
{
    if (!IsValid())
        return;
    // Walking backwards keeps the unvisited indices stable across erase. With items 0..3 where 1
    // and 3 are bad, 3 goes, 2 stays, 1 goes, leaving 0 and 2 in order.
    for (size_t i = m_items.size(); i-- > 0;) {
        const CRZKDataItem& item = m_items[i];
        if (item.GetCheckByte() != 0 || !item.GetTimeStamp().IsValidCalendar())
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_items.empty())
        m_state = STATE_EMPTY;
}

int BuildArchBlock(int kind, const QByteArray& data, unsigned count, CRZKDataItemArchBlock& block)
{
    block.Reset();
    // The product is taken in 64 bits so count * 34 cannot wrap. For example, count 3 needs at
    // least 102 bytes, and any extra bytes are ignored.
    if (static_cast<uint64_t>(data.size()) < static_cast<uint64_t>(count) * ARCH_SLOT_SIZE)
        return ARCH_BLOCK_BAD_FORMAT;
    CRZKDataItem item;
    for (unsigned i = 0; i < count; ++i) {
        // The offset of 2 skips each slot's length byte and reference type to reach its 32-byte
        // record.
        const uint8_t* rec = ByteData(data) + static_cast<size_t>(i) * ARCH_SLOT_SIZE + 2;
        if (item.SetBlock(kind, rec, ARCH_REC_SIZE) != CRZKDataItem::SET_OK) {
            // Records taken before the refused one are dropped, so the block never holds a partial
            // set.
            block.Reset();
            return ARCH_BLOCK_BAD_FORMAT;
        }
        block.Append(item);
    }
    // Only count 0 reaches this point without records.
    return block.GetCount() > 0 ? ARCH_BLOCK_OK : ARCH_BLOCK_EMPTY;
}

QString ArchBlockErrorText(int result)
{
    switch (result) {
    case ARCH_BLOCK_EMPTY:
        return QStringLiteral("Доступ к данным невозможен, т.к. они не были инициализированы...");
    case ARCH_BLOCK_BAD_FORMAT:
        return QStringLiteral("Данные имеют ошибочный формат.");
    default:
        return {};
    }
}
