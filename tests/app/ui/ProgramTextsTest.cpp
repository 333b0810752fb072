// Texts the program puts into edits are shown from their first character, in the main window and
// in the dialogs; what the user types stays where it was typed.
#include "tests/support/ui/MainWindowHarness.h"

#include "app/ui/QtPrompts.h"
#include "texts/Texte.h"
#include "ui_Main.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Line edits of their own (not the field inside a spin box) that the program has filled.
std::vector<QLineEdit*> filledEdits(QWidget& root)
{
    std::vector<QLineEdit*> edits;
    for (QLineEdit* e : root.findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !e->text().isEmpty())
            edits.push_back(e);
    return edits;
}

TEST(ProgramTexts, EveryFilledEditOfTheMainWindowShowsItsStart)
{
    for (std::uint32_t lang : {LangGerman, LangFrench, LangSpanish, LangItalian}) {
        MainWindowHarness h({.manufacturer = true});
        h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(lang) + "\r\n");
        h.tool().info().ServiceCount = 0;
        h.showConnected();
        EXPECT_EQ(h.ui().EditServiceZaehler->text(), LangText(lang, 78));
        const auto edits = filledEdits(h.window());
        EXPECT_GT(edits.size(), 20u) << "the service, status and parameter edits are filled";
        for (QLineEdit* e : edits)
            EXPECT_EQ(e->cursorPosition(), 0) << e->objectName().toStdString() << " " << e->text().toStdString();
    }
}

TEST(ProgramTexts, TypingIsLeftAlone)
{
    MainWindowHarness h;
    THauptDialog& w = h.showConnected();
    QLineEdit* edit = h.ui().EditRlzKunde;
    for (QWidget* p = edit->parentWidget(); p; p = p->parentWidget())
        if (h.ui().PageControl->indexOf(p) >= 0)
            h.ui().PageControl->setCurrentWidget(p);
    QApplication::setActiveWindow(&w);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("12,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    EXPECT_EQ(edit->cursorPosition(), 4);
}

TEST(ProgramTexts, DialogEditsShowTheirStart)
{
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setFixedWidth(40);
    // As the dialogs do: their edits are filled as they are shown.
    QTimer::singleShot(0, &dialog, [&] {
        edit->setText(QStringLiteral("a text much wider than its edit"));
        dialog.accept();
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.execDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->cursorPosition(), 0);
}

}  // namespace
