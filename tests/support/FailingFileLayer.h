// A file layer over the real one that fails one chosen call (counting writes, flushes and closes
// of the written file together, from 1) the way a full disk or a lost share fails it, and that can
// cut every write short so that one content takes several writes.
#pragma once

#include "platform/CheckedFileWriter.h"

#include <cerrno>
#include <string>

class FailingFileLayer final : public FileLayer {
public:
    enum class Call { Write, Flush, Close };

    // failAt: the 1-based call that fails; 0 fails none. maxWrite: the most bytes one write takes.
    explicit FailingFileLayer(int failAt = 0, std::size_t maxWrite = 0) : failAt_(failAt), maxWrite_(maxWrite) {}

    int calls = 0;       // writes, flushes and closes seen so far
    int creates = 0;
    int renames = 0;
    bool failCreate = false;
    bool failRename = false;
    // Instead of -1 with ENOSPC, the failing write reports a short count of 0 (some systems do).
    bool zeroWrite = false;

    int create(const std::string& path, unsigned mode, bool exactMode) override
    {
        ++creates;
        if (failCreate) {
            errno = ENOSPC;
            return -1;
        }
        return FileLayer::system().create(path, mode, exactMode);
    }
    long write(int fd, const char* data, std::size_t size) override
    {
        if (failsNow()) {
            if (zeroWrite)
                return 0;
            errno = ENOSPC;
            return -1;
        }
        return FileLayer::system().write(fd, data, maxWrite_ ? std::min(size, maxWrite_) : size);
    }
    bool flush(int fd) override
    {
        if (failsNow()) {
            errno = EIO;
            return false;
        }
        return FileLayer::system().flush(fd);
    }
    bool close(int fd) override
    {
        // The descriptor goes either way, as with the real call.
        const bool ok = FileLayer::system().close(fd);
        if (failsNow()) {
            errno = EIO;
            return false;
        }
        return ok;
    }
    bool rename(const std::string& from, const std::string& to) override
    {
        ++renames;
        if (failRename) {
            errno = EXDEV;
            return false;
        }
        return FileLayer::system().rename(from, to);
    }
    void remove(const std::string& path) override { FileLayer::system().remove(path); }
    int openLog(const std::string& path) override
    {
        ++creates;
        if (failCreate) {
            errno = ENOSPC;
            return -1;
        }
        return FileLayer::system().openLog(path);
    }

private:
    bool failsNow() { return ++calls == failAt_; }

    int failAt_;
    std::size_t maxWrite_;
};

// Runs write (which writes through the layer in use) once undisturbed to count its calls, then
// once more for every call from the first write to the close failing in turn; check gets the
// outcome and the failing call's number (0 for the undisturbed run, whose result is expected true).
template <class Write, class Check>
void forEveryFailingCall(Write write, Check check, std::size_t maxWrite = 0)
{
    int calls = 0;
    {
        FailingFileLayer counting(0, maxWrite);
        FileLayerOverride use(counting);
        check(write(), 0);
        calls = counting.calls;
    }
    for (int n = 1; n <= calls; ++n) {
        FailingFileLayer failing(n, maxWrite);
        FileLayerOverride use(failing);
        check(write(), n);
    }
}
