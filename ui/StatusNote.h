// A short note in the main window's status bar: what a handler has just done and where.
#pragma once

#include "platform/Clock.h"
#include "ui/MainContext.h"
#include "ui/MainState.h"

#include <QWidget>

// Long enough to be read after a dialog has closed; the panel then shows the tool again.
inline constexpr std::uint64_t StatusNoteMs = 15000;

inline void showStatusNote(MainContext& ctx, const QString& text)
{
    ctx.state.StatusNote = text;
    ctx.state.StatusNoteUntilMs = ctx.clock.tickMs() + StatusNoteMs;
    // The window repaints its status bar with it.
    ctx.window.update();
}
