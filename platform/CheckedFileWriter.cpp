// Checked, all-or-nothing file writing over POSIX calls.
#include "platform/CheckedFileWriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SystemFileLayer final : public FileLayer {
public:
    int create(const std::string& path, unsigned mode, bool exactMode) override
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 && exactMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
            // Not fatal: the file is still ours to write, only its permissions differ.
        }
        return fd;
    }
    long write(int fd, const char* data, std::size_t size) override
    {
        for (;;) {
            const ssize_t n = ::write(fd, data, size);
            if (n >= 0 || errno != EINTR)
                return static_cast<long>(n);
        }
    }
    bool flush(int fd) override { return ::fsync(fd) == 0; }
    bool close(int fd) override
    {
        // A close interrupted by a signal has still released the descriptor on Linux.
        return ::close(fd) == 0 || errno == EINTR;
    }
    bool rename(const std::string& from, const std::string& to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        // The new name itself reaches the disk only with its folder; a failure there loses nothing
        // that was there before, so it does not fail the write.
        const auto slash = to.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : to.substr(0, slash == 0 ? 1 : slash);
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
        return true;
    }
    void remove(const std::string& path) override { ::unlink(path.c_str()); }
};

FileLayer* overrideLayer = nullptr;

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

FileLayer& FileLayer::system()
{
    static SystemFileLayer layer;
    return layer;
}

FileLayer& FileLayer::current()
{
    return overrideLayer ? *overrideLayer : system();
}

FileLayerOverride::FileLayerOverride(FileLayer& layer) : previous_(overrideLayer)
{
    overrideLayer = &layer;
}

FileLayerOverride::~FileLayerOverride()
{
    overrideLayer = previous_;
}

CheckedFileWriter::CheckedFileWriter(QString path, FileLayer& layer) : path_(std::move(path)), layer_(layer) {}

CheckedFileWriter::~CheckedFileWriter()
{
    discard();
}

bool CheckedFileWriter::fail(const char* what, int error)
{
    failed_ = true;
    error_ = QStringLiteral("cannot write \"%1\": %2 (%3)")
                 .arg(path_, QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
    discard();
    return false;
}

bool CheckedFileWriter::open()
{
    discard();
    failed_ = false;
    finished_ = false;
    error_.clear();
    if (path_.isEmpty())
        return fail("no file name", ENOENT);
    target_ = nativePath(path_);
    // Writing through a link replaces the file it points to and keeps the link.
    struct stat st {};
    unsigned mode = 0666;
    bool exact = false;
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string resolved(4096, '\0');
        const ssize_t n = ::readlink(target_.c_str(), resolved.data(), resolved.size());
        if (n > 0 && static_cast<std::size_t>(n) < resolved.size()) {
            resolved.resize(static_cast<std::size_t>(n));
            if (resolved.front() != '/') {
                const auto slash = target_.rfind('/');
                if (slash != std::string::npos)
                    resolved = target_.substr(0, slash + 1) + resolved;
            }
            target_ = resolved;
        }
    }
    if (::stat(target_.c_str(), &st) == 0) {
        // A FIFO, a device or a folder is nothing a save may replace.
        if (!S_ISREG(st.st_mode))
            return fail("not a regular file", EINVAL);
        mode = st.st_mode & 07777;
        exact = true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string suffix = ".";
        for (int i = 0; i < 6; ++i)
            suffix += letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
        temp_ = target_ + suffix;
        fd_ = layer_.create(temp_, mode, exact);
        if (fd_ >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    temp_.clear();
    return fail("cannot create a file in its folder", error);
}

bool CheckedFileWriter::write(std::string_view bytes)
{
    if (failed_ || fd_ < 0)
        return false;
    while (!bytes.empty()) {
        const long n = layer_.write(fd_, bytes.data(), bytes.size());
        if (n < 0)
            return fail("write failed", errno);
        if (n == 0)
            return fail("write failed", ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool CheckedFileWriter::finish()
{
    if (failed_ || fd_ < 0)
        return false;
    if (!layer_.flush(fd_))
        return fail("flush failed", errno);
    const int fd = fd_;
    fd_ = -1;
    if (!layer_.close(fd)) {
        const int error = errno;
        return fail("close failed", error);
    }
    finished_ = true;
    return true;
}

bool CheckedFileWriter::replace()
{
    if (failed_ || !finished_)
        return false;
    finished_ = false;
    if (!layer_.rename(temp_, target_))
        return fail("cannot replace the file", errno);
    temp_.clear();
    return true;
}

void CheckedFileWriter::discard()
{
    if (fd_ >= 0) {
        layer_.close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        layer_.remove(temp_);
        temp_.clear();
    }
}

bool writeFileChecked(const QString& path, std::string_view bytes, QString* error, FileLayer& layer)
{
    CheckedFileWriter writer(path, layer);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
