// The update log "fwupd.log": made anew for every update run in the current directory, one line
// per entry as it happens, so a failed run in the workshop or on the production line can be read back.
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

    // Starts dir/fwupd.log afresh (emptied; links to it checked as for every file). False when
    // it cannot be started; the run then goes on without a log and LogLine does nothing.
    bool open(const QString& dir);
    bool isOpen() const { return writer_ && writer_->isOpen(); }
    // The text and a line break, written to the file at once, so that after a crash or a kill
    // mid-download the log shows this run up to that moment.
    void LogLine(const QString& text);
    // Flushes and closes the log. False when any line, the flush or the close failed (or the log
    // never opened): the log then lacks lines of this run.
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
