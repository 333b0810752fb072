// Program-set texts scrolled to their start.
#include "ui/EditStart.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace {
constexpr char Watched[] = "pressdiagShowsStart";
constexpr char UserEdit[] = "pressdiagUserEdit";
}  // namespace

void showProgramTextsFromTheirStart(QWidget& root)
{
    for (QLineEdit* edit : root.findChildren<QLineEdit*>()) {
        QWidget* owner = edit->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner))
            continue;
        if (edit->property(Watched).toBool())
            continue;
        edit->setProperty(Watched, true);
        // A user's edit announces itself with textEdited just before textChanged; any other change
        // of the text is the program's.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(UserEdit, true); });
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
            if (edit->property(UserEdit).toBool())
                edit->setProperty(UserEdit, false);
            else
                edit->setCursorPosition(0);
        });
        // A text set again unchanged, or a new length limit, moves the cursor to the end without
        // textChanged. An edit without focus has no cursor the user could have placed.
        QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [edit](int, int now) {
            if (now != 0 && !edit->hasFocus())
                edit->setCursorPosition(0);
        });
        edit->setCursorPosition(0);
    }
}
