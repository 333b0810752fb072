// Tab order and Tab key of the fixed-geometry forms.
#include "ui/KeyboardOrder.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>
#include <vector>

namespace {

// Tops closer than this are one row: labels and edits of a row sit a pixel or two apart.
constexpr int RowTolerancePx = 6;

class CtrlTabTypesTab final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return false;
        auto* memo = qobject_cast<QPlainTextEdit*>(watched);
        if (!memo || memo->isReadOnly())
            return false;
        memo->insertPlainText(QStringLiteral("\t"));
        return true;
    }
};

// Containers are walked into; every other widget is one stop of its own (its inner parts, as in a
// spin box or calendar, are its own business).
bool isContainer(const QWidget* w)
{
    if (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w))
        return false;
    const QMetaObject* meta = w->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           meta == &QGroupBox::staticMetaObject || meta == &QStackedWidget::staticMetaObject ||
           qobject_cast<const QScrollArea*>(w) || qobject_cast<const QTabWidget*>(w);
}

void collect(QWidget& container, std::vector<QWidget*>& out)
{
    std::vector<QWidget*> children;
    for (QObject* o : container.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children.push_back(w);
    // A tab widget's pages lie on top of each other: they keep their order in the tab bar.
    if (!qobject_cast<QStackedWidget*>(&container)) {
        std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
            if (std::abs(a->y() - b->y()) > RowTolerancePx)
                return a->y() < b->y();
            return a->x() < b->x();
        });
    }
    for (QWidget* w : children) {
        const bool container = isContainer(w);
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            out.push_back(tabs);
            for (int i = 0; i < tabs->count(); ++i)
                collect(*tabs->widget(i), out);
            continue;
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            if (scroll->widget())
                collect(*scroll->widget(), out);
            continue;
        }
        if (container && !(w->focusPolicy() & Qt::TabFocus)) {
            collect(*w, out);
            continue;
        }
        if (w->focusPolicy() & Qt::TabFocus)
            out.push_back(w);
    }
}

}  // namespace

void letTabLeave(QPlainTextEdit& memo)
{
    memo.setTabChangesFocus(true);
    memo.installEventFilter(new CtrlTabTypesTab(&memo));
}

void setReadingTabOrder(QWidget& root)
{
    std::vector<QWidget*> order;
    collect(root, order);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
