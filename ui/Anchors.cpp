// Anchors of the form's controls, re-applied on every resize of their container.
#include "ui/Anchors.h"

#include <QEvent>
#include <QWidget>

Anchors::Anchors(QWidget& container, QSize designSize)
    : QObject(&container), container_(container), designSize_(designSize)
{
    // The container is the parent and owns this object, and the filter lets it see the container's
    // Resize events.
    container.installEventFilter(this);
}

void Anchors::add(QWidget& child, int sides)
{
    // The child's geometry at this moment is stored as its design, so add must run while the form
    // still has its design size.
    entries_.push_back({&child, child.geometry(), sides});
}

QRect Anchors::place(const QRect& design, QSize designSize, QSize size, int sides)
{
    // With a 400x300 design and a 500x350 container, dw is 100 and dh is 50. A child anchored
    // Right only at x 350 moves to 450, and a child anchored Left and Right with width 80 grows to
    // 180.
    const int dw = size.width() - designSize.width();
    const int dh = size.height() - designSize.height();
    int x = design.x(), y = design.y(), w = design.width(), h = design.height();
    const bool left = sides & Anchor::Left, right = sides & Anchor::Right;
    const bool top = sides & Anchor::Top, bottom = sides & Anchor::Bottom;
    // Without Right, x keeps its design value, the same as Left alone; the clamp stops a container
    // smaller than the design from giving a negative width.
    if (left && right)
        w = std::max(0, w + dw);
    else if (right)
        x += dw;
    if (top && bottom)
        h = std::max(0, h + dh);
    else if (bottom)
        y += dh;
    return QRect(x, y, w, h);
}

void Anchors::apply()
{
    const QSize size = container_.size();
    for (const Entry& e : entries_)
        e.child->setGeometry(place(e.design, designSize_, size, e.sides));
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &container_ && event->type() == QEvent::Resize)
        apply();
    // The base result lets the container still handle its own resize.
    return QObject::eventFilter(watched, event);
}
