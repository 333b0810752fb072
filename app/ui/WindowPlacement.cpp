// Placement of the main window on its screen; pure geometry, so it is tested with tables of screens.
#include "app/ui/WindowPlacement.h"

#include <algorithm>

namespace {

QSize frameSize(const QMargins& frame)
{
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

QSize clientRoom(const QRect& available, const QMargins& frame)
{
    const QSize room = available.size() - frameSize(frame);
    return {std::max(room.width(), 1), std::max(room.height(), 1)};
}

}  // namespace

QRect placeWindow(QSize wanted, const QRect& available, const QMargins& frame)
{
    const QSize size = wanted.boundedTo(clientRoom(available, frame));
    const QSize outer = size + frameSize(frame);
    const QPoint outerTopLeft(available.left() + (available.width() - outer.width()) / 2,
                              available.top() + (available.height() - outer.height()) / 2);
    return keepTitleBarOnScreen(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), size), available, frame);
}

QSize minimumClientSize(const QRect& available, const QMargins& frame)
{
    return MinimumUsableClientSize.boundedTo(clientRoom(available, frame));
}

QRect keepTitleBarOnScreen(const QRect& client, const QRect& available, const QMargins& frame)
{
    const QRect outer = client.marginsAdded(frame);
    int x = outer.left(), y = outer.top();
    // Right and bottom first, so that a window larger than the area ends with its top-left on it.
    x = std::min(x, available.right() + 1 - outer.width());
    y = std::min(y, available.bottom() + 1 - outer.height());
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return client.translated(x - outer.left(), y - outer.top());
}
