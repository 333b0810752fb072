// Where the main window opens and how small it may get, from the screen's available area: the
// window never opens larger than that area, its title bar is always on it, and on a screen too
// small for the form the window fits the screen and its content scrolls.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// The client area at which every control of the form is whole and the chart still readable;
// below it the content scrolls instead of being cut.
inline constexpr QSize MinimumUsableClientSize(902, 689);

// The frame a window manager typically puts around the client area, for use before the real one
// is known (generous, so a title bar never ends up above the screen).
inline constexpr QMargins AssumedWindowFrame(8, 40, 8, 8);

// Client-area geometry for a window that wants client size `wanted` on a screen whose available
// area is `available`, with `frame` around the client area: centred, shrunk to fit, and with the
// whole frame (title bar first) inside the area. All in the screen's logical pixels.
QRect placeWindow(QSize wanted, const QRect& available, const QMargins& frame);

// The smallest client size the user may shrink the window to: the usable size, but never more
// than fits on the screen (there the content scrolls).
QSize minimumClientSize(const QRect& available, const QMargins& frame);

// `client` moved (not resized) so that its frame's top-left lies on the available area; a window
// at its minimum size may still be larger than the screen and then keeps its title bar visible.
QRect keepTitleBarOnScreen(const QRect& client, const QRect& available, const QMargins& frame);
