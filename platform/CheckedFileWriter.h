// The one way the program writes a file: the content goes into a new file beside the target, and
// only when every write, the flush to the disk and the close succeeded does it replace the target.
// On any failure the target stays exactly as it was and the caller learns why.
// A symbolic link at the target is followed (the file it points to is replaced, the link stays)
// only as the kernel's protected_symlinks rule would: never a link in a sticky world-writable
// folder (/tmp) that belongs to someone else than the user and the folder's owner; a link that
// points to nothing is refused, chains are followed link by link.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// The operating-system calls the writer makes, behind an interface so that a test can make any
// one of them fail (a full disk, a lost network share) at the moment it chooses.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Creates path exclusively for writing. With exactMode the file gets mode as it is, else mode
    // less the umask. The descriptor, or -1 with errno set.
    virtual int create(const std::string& path, unsigned mode, bool exactMode) = 0;
    // As write(2): the count written (possibly short), or -1 with errno set.
    virtual long write(int fd, const char* data, std::size_t size) = 0;
    // Forces the written data onto the disk; false with errno set.
    virtual bool flush(int fd) = 0;
    // false with errno set; the descriptor is gone either way.
    virtual bool close(int fd) = 0;
    // Replaces to by from (atomically where the system can); false with errno set.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& path) = 0;

    // What the writer asks before it writes; the defaults are the real calls.
    struct Status {
        unsigned mode = 0;  // st_mode: type and permissions
        unsigned uid = 0;
        unsigned gid = 0;
        unsigned long long device = 0;
        unsigned long long inode = 0;
    };
    // As lstat(2) (link) or stat(2); false with errno set.
    virtual bool status(const std::string& path, Status& status, bool followLink);
    // The text of the symbolic link path; false with errno set.
    virtual bool readLink(const std::string& path, std::string& target);
    // The user whose links may be followed anywhere (the effective user id).
    virtual unsigned user();
    // Gives an open file the group gid; false with errno set.
    virtual bool setGroup(int fd, unsigned gid);
    // For a file whose folder takes no new file: opens the existing regular file path for writing
    // in place, without following a link and without truncating it. -1 with errno set.
    virtual int openInPlace(const std::string& path);
    // As ftruncate(2); false with errno set.
    virtual bool truncate(int fd, unsigned long long size);
    // For a log: opens path for writing, created or emptied, without following a link. -1 with
    // errno set.
    virtual int openLog(const std::string& path);

    // The real calls.
    static FileLayer& system();
    // What writers use when given none: system(), unless a FileLayerOverride is alive.
    static FileLayer& current();
};

// For tests that drive a whole feature (a form, a command) into a failing disk: while it lives,
// every writer created without an explicit layer uses this one.
class FileLayerOverride {
public:
    explicit FileLayerOverride(FileLayer& layer);
    ~FileLayerOverride();
    FileLayerOverride(const FileLayerOverride&) = delete;
    FileLayerOverride& operator=(const FileLayerOverride&) = delete;

private:
    FileLayer* previous_;
};

class CheckedFileWriter {
public:
    explicit CheckedFileWriter(QString path, FileLayer& layer = FileLayer::current());
    // Without a successful commit the target is left as it was and the new file removed.
    ~CheckedFileWriter();
    CheckedFileWriter(const CheckedFileWriter&) = delete;
    CheckedFileWriter& operator=(const CheckedFileWriter&) = delete;

    // Starts the new file. Fails when the target exists but is no regular file, or when the
    // folder does not take a new file.
    bool open();
    bool isOpen() const { return fd_ >= 0; }
    // Starts a log instead, which the program writes anew on every run and which must show what
    // happened even when the program is killed half way: after the same checks of the target (and
    // of links to it) as open(), the file is emptied, and every write goes to it at once. Commit
    // then only flushes and closes it.
    bool openLog();
    // Appends bytes; short writes are continued. Once anything failed, every later call fails too.
    bool write(std::string_view bytes);
    bool write(const QByteArray& bytes) { return write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))); }
    // Flush, close, replace the target. True only when all of it succeeded.
    // A writable file in a folder that takes no new file is written in place instead: the content
    // is held until finish, which overwrites the file and puts the old content back when that
    // fails; a crash in the middle can then leave it damaged.
    bool commit() { return finish() && replace(); }
    // The two halves of commit, for a set of files that is to be replaced together: finish every
    // one (flush and close: the new content is on the disk), then replace each.
    bool finish();
    bool replace();
    // Gives up: removes the new file, leaves the target.
    void discard();

    const QString& path() const { return path_; }
    // Why the last step failed, in English for logs and the command line ("" while nothing failed).
    const QString& errorString() const { return error_; }
    // The file is written in place (its folder takes no new file).
    bool inPlace() const { return inPlace_; }

private:
    bool fail(const char* what, int error);
    // Follows links at target_ by the rule above; exists says whether the final file is there.
    bool resolve(FileLayer::Status& st, bool& exists);
    bool openInPlace(const FileLayer::Status& st);
    bool finishInPlace();

    QString path_;
    FileLayer& layer_;
    std::string target_;  // the file that is replaced (a symbolic link's target)
    std::string temp_;
    int fd_ = -1;
    bool finished_ = false;
    bool failed_ = false;
    bool inPlace_ = false;
    bool log_ = false;
    std::string held_;  // in place: the new content, written at finish
    QString error_;
};

// The whole content at once through CheckedFileWriter. On failure error (if given) says why.
bool writeFileChecked(const QString& path, std::string_view bytes, QString* error = nullptr,
                      FileLayer& layer = FileLayer::current());
inline bool writeFileChecked(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                             FileLayer& layer = FileLayer::current())
{
    return writeFileChecked(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error,
                            layer);
}

// Whether path names a regular file (following links). Every file the program reads is checked
// with this first: opening a FIFO or a device would block or read without end.
bool isRegularFile(const QString& path);
