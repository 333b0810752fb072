// The chart's print dialog offers the page range and the selection and nothing else that Qt lets
// us take away: no copies, no collation, no page set, no options tab.
#include "app/ui/QtPrompts.h"

#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(LimitedPrintDialog, OnlyPageRangeAndSelectionAreOffered)
{
    QPrinter printer;
    printer.setCopyCount(3);
    PrintDialogRequest request;
    request.otherOptionsEnabled = false;
    std::unique_ptr<QPrintDialog> dialog(makeLimitedPrintDialog(printer, request, nullptr));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->options(), QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                                     QAbstractPrintDialog::PrintToFile);
    EXPECT_EQ(printer.copyCount(), 1);
    EXPECT_EQ(dialog->minPage(), 1);
    EXPECT_EQ(dialog->maxPage(), 1);

    // Shown twice: Qt re-enables its controls on every show.
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        dialog->show();
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_NE(copies, nullptr) << "Qt's print dialog names its copies box 'copies'";
        EXPECT_FALSE(copies->isEnabled());
        EXPECT_EQ(copies->value(), 1);
        for (const char* name : {"collate", "reverse", "pageSetCombo", "properties"}) {
            auto* w = dialog->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_FALSE(w->isEnabled()) << name;
        }
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabs"));
        auto* options = dialog->findChild<QWidget*>(QStringLiteral("optionsTab"));
        ASSERT_TRUE(tabs && options);
        EXPECT_FALSE(tabs->isTabEnabled(tabs->indexOf(options)));

        for (const char* name : {"printRange", "printSelection", "printAll"}) {
            auto* w = dialog->findChild<QRadioButton*>(QLatin1String(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(w->isEnabled()) << name;
        }
        dialog->hide();
    }
}

TEST(LimitedPrintDialog, OtherCallersKeepQtsFullDialog)
{
    // The report preview prints many pages and leaves copies and options to the user.
    QPrinter printer;
    printer.setCopyCount(2);
    PrintDialogRequest request;
    request.selectionEnabled = false;
    request.maxPage = request.toPage = 3;
    std::unique_ptr<QPrintDialog> dialog(makeLimitedPrintDialog(printer, request, nullptr));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_EQ(dialog->maxPage(), 3);
    EXPECT_EQ(printer.copyCount(), 2);
    dialog->show();
    auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
    ASSERT_NE(copies, nullptr);
    EXPECT_TRUE(copies->isEnabled());
    dialog->hide();
}

TEST(LimitedPrintDialog, NotAPrinterGivesNoDialog)
{
    // A PDF writer is a paged device but not a printer: there is nothing to ask.
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_EQ(makeLimitedPrintDialog(pdf, PrintDialogRequest{}, nullptr), nullptr);
    EXPECT_FALSE(QtPrompts().printDialog(pdf, PrintDialogRequest{}));
}

}  // namespace
