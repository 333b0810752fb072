// TSelKennungDlg: the three identifiers from top to bottom, and every other way out cancelling.
#include "params/ui/Selkennungdialog.h"

#include "ui_Selkennungdialog.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

// The buttons are stacked Button2, Button1, Button3 from the top. Each shows its identifier in hex
// and closes the dialog with that identifier as its result code.
TEST(SelKennungDialog, ButtonsFromTopToBottomCloseWithTheirIdentifier)
{
    TSelKennungDlg probe(nullptr);
    probe.show();
    EXPECT_EQ(probe.windowTitle(), QStringLiteral("Kennung"));
    const auto& ui = probe.ui();
    EXPECT_LT(ui.Button2->y(), ui.Button1->y());
    EXPECT_LT(ui.Button1->y(), ui.Button3->y());
    probe.hide();

    const struct {
        QPushButton* Ui::TSelKennungDlg::*button;
        const char* caption;
        int result;
    } cases[] = {
        {&Ui::TSelKennungDlg::Button2, "KTW (0x00000101)", 0x00000101},
        {&Ui::TSelKennungDlg::Button1, "KTV (0x00000201)", 0x00000201},
        {&Ui::TSelKennungDlg::Button3, "KRZ (0x00000002)", 0x00000002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TSelKennungDlg dlg(nullptr);
        dlg.show();
        // A pointer to member picks each case's button from the fresh dialog's form.
        QPushButton* b = dlg.ui().*c.button;
        EXPECT_EQ(b->text(), QString::fromLatin1(c.caption));
        b->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), c.result);
    }
}

// Cancelling is no choice of identifier: the save it belongs to writes nothing.
TEST(SelKennungDialog, CloseButtonAndEscapeGiveTheCancelCode)
{
    {
        // close() ends the dialog with QDialog::Rejected, which is 0 and unlike any of the three
        // identifiers, so a caller can tell a cancel from a choice.
        TSelKennungDlg dlg(nullptr);
        dlg.show();
        dlg.close();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    {
        TSelKennungDlg dlg(nullptr);
        dlg.show();
        // Escape takes the same path: the dialog is hidden and the result is Rejected.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}
