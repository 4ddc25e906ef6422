/*
 * Implements the export's POSIX file operations, each turning a system error number into a text
 * for the user. CFd closes a descriptor when it goes out of scope unless Close already did.
 * ReadRegularFile opens without blocking, checks the opened file's type and size, then reads it
 * whole. WriteFileReplacing writes a temporary file beside the target and renames it over the
 * target. RemoveRegularFile and IsSameFile work from the stat data of the paths.
 */
#include "export/fileio.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportFile {

namespace {

// Owns one descriptor; copying is deleted so that a single owner closes it.
class CFd
{
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Closes now; the error number of a failed close (delayed write errors show here), else 0.
    int Close()
    {
        const int rc = ::close(m_fd);
        // Marking it closed stops the destructor from closing the number again.
        m_fd = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

QByteArray Native(const QString& path)
{
    // QFile::encodeName gives the file system's 8-bit form of the name for the POSIX calls.
    return QFile::encodeName(path);
}

} // namespace

QString SystemErrorText(int err)
{
    // Known numbers get a fixed text; any other is shown with its number.
    switch (err) {
    case ENOENT:
        return QStringLiteral("файл или папка не найдены");
    case EACCES:
    case EPERM:
        return QStringLiteral("доступ запрещён");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("недостаточно места на диске");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят другой программой");
    case EISDIR:
        return QStringLiteral("указана папка, а не файл");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        return QStringLiteral("системная ошибка %1").arg(err);
    }
}

// reason is written on every failure and so must not be null; err may be null.
bool ReadRegularFile(const QString& path, qint64 maxSize, QByteArray* out, QString* reason, int* err)
{
    auto fail = [&](int code, const QString& text) {
        if (err)
            *err = code;
        *reason = text;
        return false;
    };
    // Without O_NONBLOCK opening a FIFO waits for a writer, possibly for ever.
    CFd fd(::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0)
        return fail(errno, SystemErrorText(errno));
    struct stat st = {};
    // fstat works on the opened descriptor, so the type and size checks apply to the very file
    // being read, not to whatever the name points to afterwards.
    if (::fstat(fd.Get(), &st) != 0)
        return fail(errno, SystemErrorText(errno));
    if (S_ISDIR(st.st_mode))
        return fail(EISDIR, SystemErrorText(EISDIR));
    // A FIFO, device or socket is refused with error number 0, as the refusal is not a system
    // error.
    if (!S_ISREG(st.st_mode))
        return fail(0, QStringLiteral("это не обычный файл"));
    if (st.st_size > maxSize)
        return fail(EFBIG, SystemErrorText(EFBIG));
    // Blocking mode is restored for the reads; if F_GETFL fails the descriptor stays non-blocking.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    out->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < out->size()) {
        const ssize_t n = ::read(fd.Get(), out->data() + done, size_t(out->size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno, SystemErrorText(errno));
        if (n == 0)
            break; // shrunk while being read
        done += n;
    }
    // Trims the buffer to what was read if the file shrank; a file that grew is read only up to
    // its size at fstat.
    out->resize(done);
    if (err)
        *err = 0;
    return true;
}

bool WriteFileReplacing(const QString& path, const QByteArray& data, QString* reason)
{
    const QFileInfo info(path);
    // The temporary file is a dot-prefixed name with six mkstemp characters in the target's own
    // folder, so the final rename stays on one file system.
    QByteArray temp = Native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    CFd fd(::mkstemp(temp.data()));
    if (fd.Get() < 0) {
        *reason = SystemErrorText(errno);
        return false;
    }
    auto fail = [&](int code) {
        *reason = SystemErrorText(code);
        ::unlink(temp.constData());
        return false;
    };
    // mkstemp makes the file private; a saved workbook gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the file becomes 0644.
    if (::fchmod(fd.Get(), 0666 & ~mask) != 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd.Get(), data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        done += n;
    }
    // EINVAL is accepted, as it means the descriptor does not support syncing, not that data was
    // lost.
    if (::fsync(fd.Get()) != 0 && errno != EINVAL)
        return fail(errno);
    if (const int closeErr = fd.Close(); closeErr != 0)
        return fail(closeErr);
    // rename replaces an existing target in one step, so readers see either the old file or the
    // whole new one.
    if (::rename(temp.constData(), Native(path).constData()) != 0)
        return fail(errno);
    return true;
}

bool RemoveRegularFile(const QString& path, QString* reason)
{
    struct stat st = {};
    // lstat does not follow links, so a symbolic link, even one to a regular file, is left alone,
    // and a missing path counts as success.
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // ENOENT means the file vanished between lstat and unlink, which still leaves the name free.
    if (::unlink(Native(path).constData()) == 0 || errno == ENOENT)
        return true;
    *reason = SystemErrorText(errno);
    return false;
}

bool IsSameFile(const QString& a, const QString& b)
{
    struct stat sa = {};
    struct stat sb = {};
    // stat follows links; false when either path cannot be examined.
    return ::stat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

} // namespace ExportFile
