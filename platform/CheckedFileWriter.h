// The one way the program writes a file: the content goes into a new file beside the target, and
// only when every write, the flush to the disk and the close succeeded does it replace the target.
// On any failure the target stays exactly as it was and the caller learns why.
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
    // Appends bytes; short writes are continued. Once anything failed, every later call fails too.
    bool write(std::string_view bytes);
    bool write(const QByteArray& bytes) { return write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))); }
    // Flush, close, replace the target. True only when all of it succeeded.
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

private:
    bool fail(const char* what, int error);

    QString path_;
    FileLayer& layer_;
    std::string target_;  // the file that is replaced (a symbolic link's target)
    std::string temp_;
    int fd_ = -1;
    bool finished_ = false;
    bool failed_ = false;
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
