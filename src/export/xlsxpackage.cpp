/*
 * Moves an OOXML zip container between bytes and an in-memory list of named parts using libzip.
 * LoadBuffer wraps the bytes in a buffer source, and LoadFromSource checks the part count and each
 * part's declared size before ReadEntry inflates it. Any failure clears every part. Parts are then
 * read, replaced, appended or removed by name, and SaveToBuffer packs them in list order,
 * deflated, into a fresh in-memory archive. Each failing load or save leaves a user-facing text in
 * m_error for GetErrorText.
 */
#include "export/xlsxpackage.h"

#include <QStringList>

#include <zip.h>

#include <memory>

namespace {

// Deleter for a source this code still owns; the unique_ptr frees it on every return path.
struct ZipSourceFree
{
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using ZipSourcePtr = std::unique_ptr<zip_source_t, ZipSourceFree>;

// What went wrong in the container, in the user's words; libzip's own texts are English.
QString ZipErrorText(zip_error_t* err)
{
    // Codes not listed here, including the consistency failures that ZIP_CHECKCONS reports, fall
    // to the last message.
    switch (zip_error_code_zip(err)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("это не архив книги");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("многотомные архивы не поддерживаются");
    case ZIP_ER_CRC:
        return QStringLiteral("контрольная сумма данных не совпадает");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("сжатые данные повреждены");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("неизвестный способ сжатия");
    case ZIP_ER_EOF:
        return QStringLiteral("файл обрезан");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("части книги зашифрованы");
    case ZIP_ER_MEMORY:
        return QStringLiteral("недостаточно памяти");
    default:
        return QStringLiteral("оглавление архива не согласуется с его содержимым");
    }
}

// %1 takes a text from ZipErrorText or another reason.
const QString kDamaged = QStringLiteral("Файл шаблона повреждён или не является книгой Excel (.xlsx, .xlsm, .xltx, .xltm): %1");

// Reads one entry, never more than its directory says it holds.
bool ReadEntry(zip_t* zip, zip_uint64_t index, qint64 size, QByteArray* out, QString* error)
{
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (file == nullptr) {
        *error = kDamaged.arg(ZipErrorText(zip_get_error(zip)));
        return false;
    }
    // The buffer is sized from the directory, so an entry that inflates to more never writes past
    // it.
    out->resize(size);
    qint64 done = 0;
    bool ok = true;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, out->data() + done, zip_uint64_t(size - done));
        // 0 before size is reached means the entry is shorter than declared; a negative result is
        // a read error.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    // One more read reaches the end of the entry, where the checksum is verified.
    char extra = 0;
    // Any byte beyond the declared size also fails, so a size mismatch in either direction is
    // reported.
    if (ok && zip_fread(file, &extra, 1) != 0)
        ok = false;
    if (!ok)
        *error = kDamaged.arg(ZipErrorText(zip_file_get_error(file)));
    zip_fclose(file);
    return ok;
}

} // namespace

bool CXlsxPackage::LoadBuffer(const QByteArray& data)
{
    // Cleared first so that a failed load leaves no parts from an earlier one.
    m_parts.clear();
    m_error.clear();
    zip_error_t err;
    zip_error_init(&err);
    // With freep 0 the source only borrows data. It is released when LoadBuffer returns, after
    // every part has been copied into its own array.
    ZipSourcePtr source(zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &err));
    if (!source) {
        m_error = kDamaged.arg(ZipErrorText(&err));
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    return LoadFromSource(source.get());
}

bool CXlsxPackage::LoadFromSource(void* rawSource)
{
    auto* source = static_cast<zip_source_t*>(rawSource);
    zip_error_t err;
    zip_error_init(&err);
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers on open.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (zip == nullptr) {
        m_error = kDamaged.arg(ZipErrorText(&err));
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    zip_source_keep(source); // zip_discard frees the source once; the caller's pointer frees it too
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // A negative count is a libzip error. Above MAX_PARTS, the load fails before any part is read.
    bool ok = count >= 0 && count <= MAX_PARTS;
    if (!ok)
        m_error = kDamaged.arg(QStringLiteral("слишком много частей"));
    qint64 total = 0;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Both name and size must be known, since the size checks below rely on the directory's
        // figure.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_NAME)) {
            m_error = kDamaged.arg(ZipErrorText(zip_get_error(zip)));
            ok = false;
            break;
        }
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue; // directory entry
        // Sizes are checked before inflating. Example: two parts of 300 MiB each pass
        // MAX_PART_SIZE, but the second brings total to 600 MiB, over MAX_TOTAL_SIZE.
        total += qint64(st.size);
        if (qint64(st.size) > MAX_PART_SIZE || total > MAX_TOTAL_SIZE) {
            m_error = QStringLiteral("Шаблон слишком велик: часть \"%1\" занимает %2 байт.").arg(name).arg(qulonglong(st.size));
            ok = false;
            break;
        }
        SPart part;
        part.name = name;
        ok = ReadEntry(zip, zip_uint64_t(i), qint64(st.size), &part.data, &m_error);
        if (ok)
            m_parts.push_back(std::move(part));
    }
    // Closes the read-only archive without writing; the kept source stays alive for the caller's
    // unique_ptr.
    zip_discard(zip);
    // A partial list is never kept.
    if (!ok)
        m_parts.clear();
    return ok;
}

QByteArray CXlsxPackage::SaveToBuffer()
{
    zip_error_t err;
    zip_error_init(&err);
    // An empty buffer source that libzip grows as the archive is written.
    ZipSourcePtr source(zip_source_buffer_create(nullptr, 0, 0, &err));
    zip_t* zip = source ? zip_open_from_source(source.get(), ZIP_TRUNCATE, &err) : nullptr;
    if (zip == nullptr) {
        m_error = QStringLiteral("Ошибка создания архива книги.");
        zip_error_fini(&err);
        return {};
    }
    zip_error_fini(&err);
    // Kept so that zip_close does not free the source whose bytes are read below.
    zip_source_keep(source.get());
    bool ok = true;
    for (const SPart& part : m_parts) {
        // Borrows the part's bytes without copying; m_parts is not touched before zip_close has
        // read them.
        zip_source_t* data = zip_source_buffer(zip, part.data.constData(), zip_uint64_t(part.data.size()), 0);
        const QByteArray name = part.name.toUtf8();
        const zip_int64_t idx = data ? zip_file_add(zip, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // zip_file_add takes over the source only on success, so on failure it is freed here.
            if (data)
                zip_source_free(data);
            ok = false;
            break;
        }
        // Each part added is stored deflated at level 6.
        zip_set_file_compression(zip, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
    }
    // zip_close is where the parts are compressed and written. When it fails, the archive stays
    // open, and zip_discard closes it.
    if (!ok || zip_close(zip) != 0) {
        m_error = QStringLiteral("Ошибка создания архива книги.");
        zip_discard(zip);
        return {};
    }
    // The buffer source now holds the written archive.
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // stat gives the written size, and open lets the read start at the beginning.
    if (zip_source_stat(source.get(), &st) != 0 || zip_source_open(source.get()) != 0) {
        m_error = QStringLiteral("Ошибка создания архива книги.");
        return {};
    }
    out.resize(qsizetype(st.size));
    const zip_int64_t n = zip_source_read(source.get(), out.data(), st.size);
    zip_source_close(source.get());
    if (n != zip_int64_t(st.size)) {
        m_error = QStringLiteral("Ошибка создания архива книги.");
        return {};
    }
    return out;
}

const CXlsxPackage::SPart* CXlsxPackage::Find(const QString& name) const
{
    for (const SPart& part : m_parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

bool CXlsxPackage::HasPart(const QString& name) const
{
    return Find(name) != nullptr;
}

QByteArray CXlsxPackage::GetPart(const QString& name) const
{
    const SPart* part = Find(name);
    return part ? part->data : QByteArray();
}

void CXlsxPackage::SetPart(const QString& name, const QByteArray& data)
{
    for (SPart& part : m_parts) {
        if (part.name == name) {
            part.data = data;
            return;
        }
    }
    m_parts.push_back({name, data});
}

void CXlsxPackage::RemovePart(const QString& name)
{
    std::erase_if(m_parts, [&](const SPart& p) { return p.name == name; });
}

QStringList CXlsxPackage::PartNames() const
{
    QStringList names;
    for (const SPart& part : m_parts)
        names << part.name;
    return names;
}
