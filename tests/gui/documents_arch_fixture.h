#pragma once

// Archive pages on a real document: records built byte by byte, turned into a block by the
// core as a read does, stored in the document with its hint.

#include "device/rzkdataitem.h"
#include "device/wireconv.h"
#include "documents/dksrzkdocs.h"
#include "documents/formviewarch.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace archtest {

inline QDateTime At(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// A 32-byte archive record of an hour with values put at byte offsets: (offset, value) pairs,
// a value above 255 or below 0 written as a 16-bit word.
struct SRec
{
    QDateTime hour;
    std::vector<std::pair<int, int>> words;
    std::vector<std::pair<int, int>> bytes;
};

inline std::vector<uint8_t> RecordBytes(const SRec& r)
{
    std::vector<uint8_t> b(ARCH_REC_SIZE, 0);
    const QDateTime& t = r.hour;
    PutHostU32(b.data(), _DATE_TIME_RZK::Pack(static_cast<unsigned>(t.date().year()), static_cast<unsigned>(t.date().month()),
                                              static_cast<unsigned>(t.date().day()), static_cast<unsigned>(t.time().hour()),
                                              static_cast<unsigned>(t.time().minute()), 0)
                             .Raw());
    for (auto [offset, value] : r.words)
        PutHostU16(&b[static_cast<size_t>(offset)], static_cast<uint16_t>(value));
    for (auto [offset, value] : r.bytes)
        b[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
    return b;
}

// The block a read of these records (in this order) delivers: the core builds it from the
// slots of the read output.
inline CRZKDataItemArchBlock Block(int kind, const std::vector<SRec>& records)
{
    QByteArray out;
    for (const SRec& r : records) {
        out.append(char(33));
        out.append(char(6));
        const std::vector<uint8_t> b = RecordBytes(r);
        out.append(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
    CRZKDataItemArchBlock block;
    EXPECT_EQ(BuildArchBlock(kind, out, static_cast<unsigned>(records.size()), block), ARCH_BLOCK_OK);
    return block;
}

// An opened device's document and its archive page.
struct SArchPage
{
    std::unique_ptr<CDKSRZKDocBase> doc;
    std::unique_ptr<CDKSRZKFormViewArchBase> page;

    explicit SArchPage(int type, int idDev = 7)
        : doc(CreateDeviceDocument(type))
    {
        doc->OnNewDocument();
        doc->SetDevice(static_cast<uint8_t>(type), idDev, QStringLiteral("Котельная"));
        page.reset(CreateFormViewArch(doc.get(), nullptr));
    }

    // What the archive read command does after a read.
    void Read(const CRZKDataItemArchBlock& block)
    {
        doc->SetArchH(block);
        doc->UpdateAllViews(CDKSRZKDocBase::HINT_ARCH_H);
    }
};

}  // namespace archtest
