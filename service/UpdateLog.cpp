// The update log file.
#include "service/UpdateLog.h"

#include <QDir>

bool UpdateLog::open(const QString& dir)
{
    // Commits a log still open from an earlier run before its writer is replaced.
    close();
    writer_ = std::make_unique<CheckedFileWriter>(QDir(dir).filePath(QString::fromLatin1(FileName)));
    closed_ = false;
    return writer_->openLog();
}

void UpdateLog::LogLine(const QString& text)
{
    if (!isOpen())
        return;
    writer_->write(text.toUtf8() + '\n');
}

bool UpdateLog::close()
{
    // A second close, such as the destructor's after an explicit one, does not commit again; it
    // reports the first outcome through the error string.
    if (closed_)
        return writer_ && writer_->errorString().isEmpty();
    closed_ = true;
    return writer_ && writer_->commit();
}

FwLogSink UpdateLog::sink()
{
    return [this](const QString& line) { LogLine(line); };
}
