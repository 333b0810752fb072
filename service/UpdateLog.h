// The update log "fwupd.log": made anew for every update run in the current directory, one line
// per entry, so a failed run in the workshop or on the production line can be read back.
#pragma once

#include "platform/CheckedFileWriter.h"
#include "service/HexFile.h"

#include <QString>
#include <memory>

class UpdateLog {
public:
    static constexpr const char* FileName = "fwupd.log";

    UpdateLog() = default;
    ~UpdateLog() { close(); }
    UpdateLog(const UpdateLog&) = delete;
    UpdateLog& operator=(const UpdateLog&) = delete;

    // Starts dir/fwupd.log. False when it cannot be started; the run then goes on without a log
    // and LogLine does nothing.
    bool open(const QString& dir);
    bool isOpen() const { return writer_ && writer_->isOpen(); }
    // The text and a line break. Each line goes to the system at once, so a crash mid-download
    // leaves the lines written so far in the log's new file beside the old log.
    void LogLine(const QString& text);
    // Replaces the previous log with this run's. False when any line, the flush or the close
    // failed (or the log never opened): the previous log then stays as it was.
    bool close();
    // The log's path and, after a failure, why it failed.
    QString path() const { return writer_ ? writer_->path() : QString(); }
    QString errorString() const { return writer_ ? writer_->errorString() : QString(); }
    // A sink for the loader and the download that writes to this log.
    FwLogSink sink();

private:
    std::unique_ptr<CheckedFileWriter> writer_;
    bool closed_ = true;
};
