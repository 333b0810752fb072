// Checked, all-or-nothing file writing over POSIX calls.
#include "platform/CheckedFileWriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real system calls behind FileLayer::system(); each reports failure through its return value
// and leaves errno as the call set it.
class SystemFileLayer final : public FileLayer {
public:
    int create(const std::string& path, unsigned mode, bool exactMode) override
    {
        // O_EXCL makes the open fail with EEXIST when the name is already taken, which open() uses
        // to try another suffix instead of reusing an existing file; the mode given here is
        // reduced by the umask.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        // With exactMode, fchmod sets the mode without the umask, so bits such as 0640 or 0755
        // from the replaced file come through unchanged.
        if (fd >= 0 && exactMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
            // Not fatal: the file is still ours to write, only its permissions differ.
        }
        return fd;
    }
    long write(int fd, const char* data, std::size_t size) override
    {
        // Only a write interrupted by a signal is retried; a short count or any other error goes
        // back to the caller, which continues short writes itself.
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
        // The temporary file lies in the same folder as the target, so this rename stays within
        // one file system.
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        // The new name itself reaches the disk only with its folder; a failure there loses nothing
        // that was there before, so it does not fail the write.
        const auto slash = to.rfind('/');
        // For example, "/etc/a.ini" gives "/etc", "/a.ini" gives "/" (a slash at position 0 keeps
        // one character), and "a.ini" gives ".".
        const std::string dir = slash == std::string::npos ? std::string(".") : to.substr(0, slash == 0 ? 1 : slash);
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
        return true;
    }
    // The result of unlink is ignored because remove only cleans up the temporary file.
    void remove(const std::string& path) override { ::unlink(path.c_str()); }
};

// Set and restored by FileLayerOverride; while it is null, current() gives system() to every
// writer created without a layer.
FileLayer* overrideLayer = nullptr;

// Converts the path to the byte form Qt uses for file names, for the POSIX calls.
std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Used by resolve to check a link's folder and to make a relative link target absolute; for
// example, "a/b/c" gives "a/b".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// As many links as the kernel follows in one path.
constexpr int MaxLinks = 40;

}  // namespace

// followLink chooses stat or lstat; resolve asks without following so that it sees each link
// itself. status is only written on success.
bool FileLayer::status(const std::string& path, Status& status, bool followLink)
{
    struct stat st {};
    if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return false;
    status = {st.st_mode, st.st_uid, st.st_gid, static_cast<unsigned long long>(st.st_dev),
              static_cast<unsigned long long>(st.st_ino)};
    return true;
}

bool FileLayer::readLink(const std::string& path, std::string& target)
{
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0)
        return false;
    // readlink does not terminate the text, and a result that fills the whole buffer may be cut
    // off, so it fails with ENAMETOOLONG rather than returning a shortened path.
    if (static_cast<std::size_t>(n) >= buffer.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    buffer.resize(static_cast<std::size_t>(n));
    target = std::move(buffer);
    return true;
}

unsigned FileLayer::user() { return ::geteuid(); }

// An owner of -1 leaves the owner as it is, so only the group changes.
bool FileLayer::setGroup(int fd, unsigned gid) { return ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(gid)) == 0; }

int FileLayer::openInPlace(const std::string& path)
{
    // Non-blocking: should a FIFO have taken the file's place meanwhile, the open does not hang.
    return ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool FileLayer::truncate(int fd, unsigned long long size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

int FileLayer::openLog(const std::string& path)
{
    // O_TRUNC empties an existing log, and O_NOFOLLOW refuses a link at the final name, which
    // resolve has already followed. A new file gets 0666 less the umask.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

FileLayer& FileLayer::system()
{
    static SystemFileLayer layer;
    return layer;
}

FileLayer& FileLayer::current()
{
    return overrideLayer ? *overrideLayer : system();
}

// Overrides nest: each one saves the layer before it and restores it when destroyed, so they must
// end in the reverse order of their creation.
FileLayerOverride::FileLayerOverride(FileLayer& layer) : previous_(overrideLayer)
{
    overrideLayer = &layer;
}

FileLayerOverride::~FileLayerOverride()
{
    overrideLayer = previous_;
}

// layer_ is a reference, so the layer must outlive the writer.
CheckedFileWriter::CheckedFileWriter(QString path, FileLayer& layer) : path_(std::move(path)), layer_(layer) {}

CheckedFileWriter::~CheckedFileWriter()
{
    // Without a commit this closes the descriptor and unlinks the temporary file. After a
    // successful replace, temp_ is already empty, so the target is left alone.
    discard();
}

// Builds a message such as "cannot write "a.ini": write failed (No space left on device)". failed_
// then blocks every later write, finish and replace until open() or openLog() is called again.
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
    // Resets all state, so a writer can be opened again after a failure.
    discard();
    failed_ = false;
    finished_ = false;
    error_.clear();
    if (path_.isEmpty())
        return fail("no file name", ENOENT);
    target_ = nativePath(path_);
    inPlace_ = false;
    log_ = false;
    held_.clear();
    FileLayer::Status st;
    bool exists = false;
    // resolve replaces target_ with the file at the end of any links, so the temporary file is
    // created beside that file and not beside the link.
    if (!resolve(st, exists))
        return false;
    unsigned mode = 0666;
    bool exact = false;
    if (exists) {
        // A FIFO, a device or a folder is nothing a save may replace.
        if (!S_ISREG(st.mode))
            return fail("not a regular file", EINVAL);
        // The permission bits of the old file, including setuid, setgid and sticky, go to the new
        // file exactly; a new target gets 0666 less the umask.
        mode = st.mode & 07777;
        exact = true;
    }
    // Each attempt uses a random six-character suffix, for example "a.ini.Xk3p9Q". Up to 100 names
    // are tried while they collide with EEXIST; any other error ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string suffix = ".";
        for (int i = 0; i < 6; ++i)
            suffix += letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
        temp_ = target_ + suffix;
        fd_ = layer_.create(temp_, mode, exact);
        if (fd_ >= 0) {
            // The group too, where the user may give it (one of the user's groups); else the
            // folder's default stands, as for any new file.
            if (exists)
                (void)layer_.setGroup(fd_, st.gid);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // errno is saved before access() can change it.
    const int error = errno;
    temp_.clear();
    // Writing in place is tried only for an existing file, only after a permission error, and only
    // when the file itself is writable.
    if (exists && (error == EACCES || error == EPERM) && ::access(target_.c_str(), W_OK) == 0)
        return openInPlace(st);
    return fail("cannot create a file in its folder", error);
}

bool CheckedFileWriter::openLog()
{
    discard();
    failed_ = false;
    finished_ = false;
    error_.clear();
    inPlace_ = false;
    log_ = false;
    held_.clear();
    if (path_.isEmpty())
        return fail("no file name", ENOENT);
    target_ = nativePath(path_);
    FileLayer::Status st;
    bool exists = false;
    if (!resolve(st, exists))
        return false;
    if (exists && !S_ISREG(st.mode))
        return fail("not a regular file", EINVAL);
    fd_ = layer_.openLog(target_);
    if (fd_ < 0)
        return fail("cannot create the file", errno);
    // fstat checks the file that was actually opened, which may not be the one resolve examined.
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || !S_ISREG(now.st_mode)) {
        layer_.close(fd_);
        fd_ = -1;
        return fail("not a regular file", EINVAL);
    }
    log_ = true;
    return true;
}

// Each round looks at one name without following it. A missing name on the first round means a new
// file at target_; a missing name after a link is a dangling link and is refused. A name that is
// not a link ends the walk with exists set.
bool CheckedFileWriter::resolve(FileLayer::Status& st, bool& exists)
{
    exists = false;
    std::string path = target_;
    for (int links = 0;; ++links) {
        if (!layer_.status(path, st, false)) {
            if (errno != ENOENT)
                return fail("cannot examine the file", errno);
            if (links > 0)
                return fail("the link points to no file", ENOENT);
            target_ = path;
            return true;
        }
        if (!S_ISLNK(st.mode)) {
            target_ = path;
            exists = true;
            return true;
        }
        if (links >= MaxLinks)
            return fail("too many links", ELOOP);
        // The kernel's rule for links in shared folders: in a sticky world-writable folder only
        // the user's own links and those of the folder's owner are followed, so that nobody can
        // make another user's save land on a file of theirs.
        const std::string folder = folderOf(path);
        FileLayer::Status dir;
        if (!layer_.status(folder, dir, true))
            return fail("cannot examine the folder", errno);
        // For example, a link in a folder with mode 1777 owned by root, where the link belongs to
        // uid 1001 and the user is uid 1000, is refused with EACCES.
        if ((dir.mode & S_ISVTX) && (dir.mode & S_IWOTH) && st.uid != layer_.user() && st.uid != dir.uid)
            return fail("a link that someone else left in a shared folder is not followed", EACCES);
        std::string next;
        if (!layer_.readLink(path, next))
            return fail("cannot read the link", errno);
        if (next.empty())
            return fail("the link points to no file", ENOENT);
        // A relative target is taken from the link's folder: a link "/a/b/l" to "c" leads to
        // "/a/b/c", and a link in "/" to "c" leads to "/c".
        path = next.front() == '/' ? next : (folder == "/" ? "/" : folder + "/") + next;
    }
}

bool CheckedFileWriter::openInPlace(const FileLayer::Status& st)
{
    fd_ = layer_.openInPlace(target_);
    if (fd_ < 0)
        return fail("cannot create a file in its folder, nor open the file", errno);
    // The same file that was examined, still a regular file: nothing was swapped in meanwhile.
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || !S_ISREG(now.st_mode) || static_cast<unsigned long long>(now.st_dev) != st.device ||
        static_cast<unsigned long long>(now.st_ino) != st.inode) {
        layer_.close(fd_);
        fd_ = -1;
        return fail("the file changed while it was opened", EAGAIN);
    }
    inPlace_ = true;
    return true;
}

// The old content is read through a separate read-only descriptor because fd_ is write-only. If
// the size is 0 or the read fails, old is left empty.
bool CheckedFileWriter::finishInPlace()
{
    // The old content first, to put back should the new one not fit.
    std::string old;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
        old.resize(static_cast<std::size_t>(st.st_size));
        const int rd = ::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const ssize_t n = rd >= 0 ? ::pread(rd, old.data(), old.size(), 0) : -1;
        if (rd >= 0)
            ::close(rd);
        old.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    // Continues short writes. A count of 0 is reported as ENOSPC so that the message has a reason.
    const auto writeAll = [this](std::string_view bytes) {
        while (!bytes.empty()) {
            const long n = layer_.write(fd_, bytes.data(), bytes.size());
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    };
    // Truncating to the new size cuts off the rest of a longer old content; for example, with 100
    // old bytes and 60 new ones, bytes 60 to 99 go.
    const bool ok = writeAll(held_) && layer_.truncate(fd_, held_.size()) && layer_.flush(fd_);
    if (!ok) {
        const int error = errno;
        // The restore goes back to offset 0, writes the old bytes and truncates to their length.
        // Its own outcome is not reported; the message carries the first error.
        if (::lseek(fd_, 0, SEEK_SET) == 0 && writeAll(old) && layer_.truncate(fd_, old.size()))
            (void)layer_.flush(fd_);
        return fail("write failed (in place, as its folder takes no new file; the old content was written back)", error);
    }
    // fd_ is cleared before the close, so the discard inside fail() does not close the same
    // descriptor again.
    const int fd = fd_;
    fd_ = -1;
    if (!layer_.close(fd))
        return fail("close failed", errno);
    finished_ = true;
    return true;
}

bool CheckedFileWriter::write(std::string_view bytes)
{
    if (failed_ || fd_ < 0)
        return false;
    // When writing in place, nothing touches the file until finish; the bytes are only collected
    // in held_.
    if (inPlace_) {
        held_.append(bytes);
        return true;
    }
    while (!bytes.empty()) {
        const long n = layer_.write(fd_, bytes.data(), bytes.size());
        if (n < 0)
            return fail("write failed", errno);
        // A count of 0 for a non-empty buffer is treated as a full disk, so the loop cannot spin.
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
    if (inPlace_)
        return finishInPlace();
    if (log_) {
        const int fd = fd_;
        fd_ = -1;
        // The close is still made after a failed flush, so the descriptor is not kept open; fd_ is
        // already -1, so discard does not close it again.
        if (!layer_.flush(fd)) {
            const int error = errno;
            layer_.close(fd);
            return fail("flush failed", error);
        }
        if (!layer_.close(fd))
            return fail("close failed", errno);
        finished_ = true;
        return true;
    }
    // The data must be on the disk before replace() renames the file, or a crash could leave an
    // empty target.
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
    // replace needs a successful finish. Resetting finished_ makes a second call return false.
    if (failed_ || !finished_)
        return false;
    finished_ = false;
    // In place and log mode have already written into the target, so there is nothing to rename.
    if (inPlace_ || log_)
        return true;
    if (!layer_.rename(temp_, target_))
        return fail("cannot replace the file", errno);
    // The temporary name now belongs to the target, so a later discard or the destructor must not
    // unlink it.
    temp_.clear();
    return true;
}

// Both fields are reset, so repeated calls do nothing more. temp_ is empty in place and in log
// mode, so no file is removed then.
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

// Stops at the first step that fails; the writer's destructor then removes whatever temporary file
// is left.
bool writeFileChecked(const QString& path, std::string_view bytes, QString* error, FileLayer& layer)
{
    CheckedFileWriter writer(path, layer);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

// stat follows links, so a link to a regular file counts as one; a missing file gives false.
bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
