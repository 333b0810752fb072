// The wait cursor while a form reads from the tool.
#pragma once

#include <QApplication>

// The wait cursor for as long as the object lives, the previous cursor afterwards.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
