// The real message boxes behind confirm and choose: which button Enter and Escape press.
#include "app/ui/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Presses key in the next modal message box once it is open, noting its default button's text.
void pressInNextBox(Qt::Key key, QString* defaultText = nullptr)
{
    QTimer::singleShot(0, [key, defaultText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (defaultText && box->defaultButton())
            *defaultText = box->defaultButton()->text();
        QTest::keyClick(box, key);
    });
}

}  // namespace

TEST(QtPromptsBoxes, AStrayEnterOrEscapeInAConfirmationChangesNothing)
{
    QtPrompts prompts;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        pressInNextBox(key);
        EXPECT_FALSE(prompts.confirm(QStringLiteral("Service"), QStringLiteral("Datenspeicher löschen?")));
    }
    // A plain question keeps Yes as its default.
    pressInNextBox(Qt::Key_Return);
    EXPECT_TRUE(prompts.question(QStringLiteral("Prüfung"), QStringLiteral("LEDs blinken?")));
}

TEST(QtPromptsBoxes, AChoiceAnswersWithTheIndexOfItsButton)
{
    QtPrompts prompts;
    const QStringList buttons = {QStringLiteral("Schreiben"), QStringLiteral("Verwerfen"), QStringLiteral("Weiter")};
    QString defaultText;
    pressInNextBox(Qt::Key_Return, &defaultText);
    EXPECT_EQ(prompts.choose(QStringLiteral("Service"), QStringLiteral("?"), buttons, 0, 2), 0);
    EXPECT_EQ(defaultText, buttons[0]);
    pressInNextBox(Qt::Key_Escape);
    EXPECT_EQ(prompts.choose(QStringLiteral("Service"), QStringLiteral("?"), buttons, 0, 2), 2);

    QTimer::singleShot(0, [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == buttons[1])
                b->click();
    });
    EXPECT_EQ(prompts.choose(QStringLiteral("Service"), QStringLiteral("?"), buttons, 0, 2), 1);
}
