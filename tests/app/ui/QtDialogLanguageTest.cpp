// Qt's own dialogs speak the program's language: message-box and input-box buttons, the file and
// the print dialog, and dates through the default locale. Swedish needs our own catalogue on top
// of Debian's older one.
#include "tests/support/ui/MainWindowHarness.h"

#include "app/ui/QtPrompts.h"

#include "texts/Languages.h"
#include "texts/Texte.h"
#include "ui_Main.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QAbstractProxyModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Expected texts for one language; the ampersand in yes and no marks the mnemonic letter exactly
// as Qt puts it in the button text, so the compare needs it too.
struct LanguageCase {
    std::uint32_t lang;
    const char* yes;
    const char* no;
    const char* cancel;
    const char* january;  // month name of the default locale, as a date shows it
};

// One row per language; each test below builds a fresh harness per row, so a language set by one
// row cannot leak into the next.
const LanguageCase Cases[] = {
    {LangGerman, "&Ja", "&Nein", "Abbrechen", "Januar"},
    {LangEnglish, "&Yes", "&No", "Cancel", "January"},
    {LangFrench, "&Oui", "&Non", "Annuler", "janvier"},
    {LangSpanish, "&Sí", "&No", "Cancelar", "enero"},
    {LangItalian, "&Sì", "&No", "Annulla", "gennaio"},
    {LangSwedish, "&Ja", "&Nej", "Avbryt", "januari"},
    {LangFinnish, "&Kyllä", "&Ei", "Peru", "tammikuuta"},
};

class QtDialogLanguage : public ::testing::Test {
protected:
    // Showing the harness changes the process-wide default locale, and the last row's locale would
    // otherwise stay for every later test; resetting to C leaves a neutral default.
    ~QtDialogLanguage() override { QLocale::setDefault(QLocale::c()); }
};

// For each language the ini is written before show, because show is where the setting is read and
// Qt's texts and the default locale switch to it.
TEST_F(QtDialogLanguage, MessageAndInputBoxesAndDatesFollowTheLanguage)
{
    for (const LanguageCase& c : Cases) {
        SCOPED_TRACE(c.lang);
        MainWindowHarness h;
        h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(c.lang) + "\r\n");
        h.show();

        // A message box makes its standard buttons in the constructor, so their texts are already
        // translated without showing it.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Service"), LangText(c.lang, 73),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8(c.no));
        // Finnish Qt says "Peruuta" or "Peru" depending on the catalogue's age: the start is enough.
        EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QString::fromUtf8(c.cancel)))
            << box.button(QMessageBox::Cancel)->text().toStdString();

        QInputDialog input;
        input.setLabelText(LangText(c.lang, 66));
        input.show();  // its buttons are made when it is first shown
        const auto* buttons = input.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->text().startsWith(QString::fromUtf8(c.cancel)));
        input.hide();

        // QLocale() yields the default locale, so this checks the month name and the equality with
        // localeFor both through what show set.
        EXPECT_EQ(QLocale().monthName(1), QString::fromUtf8(c.january)) << "dates in Qt's dialogs";
        EXPECT_EQ(QLocale(), localeFor(c.lang));
    }
}

// Any label or button still carrying one of the known English texts is collected, so a failure
// lists exactly the strings the Swedish catalogues miss.
TEST_F(QtDialogLanguage, SwedishFileDialogHasNoEnglishLeft)
{
    MainWindowHarness h;
    h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(LangSwedish) + "\r\n");
    h.show();
    QFileDialog dialog(nullptr, QStringLiteral("Spara"));
    // Only Qt's own widget dialog has QLabel and QPushButton children to search; a native dialog
    // would leave both lists empty and pass trivially.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList english;
    const QStringList known = {QStringLiteral("Look in:"), QStringLiteral("&Save"), QStringLiteral("Cancel"),
                               QStringLiteral("File &name:"), QStringLiteral("Files of type:"),
                               QStringLiteral("&Choose"), QStringLiteral("Save")};
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (known.contains(l->text()))
            english << l->text();
    for (const QPushButton* b : dialog.findChildren<QPushButton*>())
        if (known.contains(b->text()))
            english << b->text();
    EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(", ")).toStdString();
}

// The file has a known size of 2048 bytes and a fixed modification time, so the size and date
// columns of the list can be compared with what the chosen locale formats from those same values.
TEST_F(QtDialogLanguage, FileListShowsSizesAndDatesInTheChosenLanguage)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("kurve.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();
    // Set once the content is written, or closing would stamp the current time again.
    const QDateTime modified(QDate(2026, 12, 13), QTime(14, 5));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    for (const LanguageCase& c : Cases) {
        SCOPED_TRACE(c.lang);
        MainWindowHarness h;
        h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(c.lang) + "\r\n");
        h.show();
        QFileDialog dialog(nullptr, QString(), dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // The expectations below use localeFor(c.lang), so after this call the dialog's size and
        // date columns must match that locale's formatting.
        localizeFileDialog(dialog);
        dialog.setViewMode(QFileDialog::Detail);
        QAbstractProxyModel* model = dialog.proxyModel();
        ASSERT_NE(model, nullptr);
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        QModelIndex row;
        // The file list is read in the background.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == QStringLiteral("kurve.jpg"))
                    row = model->index(r, 0, root);
            return row.isValid();
        }));
        const QLocale locale = localeFor(c.lang);
        // Column 3 holds the modification date and column 1 the size in the file dialog's detail
        // view.
        EXPECT_EQ(row.siblingAtColumn(3).data().toString(), locale.toString(modified, QLocale::ShortFormat));
        EXPECT_EQ(row.siblingAtColumn(1).data().toString(), locale.formattedDataSize(2048));
    }
}

// The Swedish catalogues loaded by show must be removed when the English flag is clicked;
// otherwise the buttons would still read Swedish.
TEST_F(QtDialogLanguage, SwitchingBackToEnglishDropsTheCatalogues)
{
    MainWindowHarness h;
    h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(LangSwedish) + "\r\n");
    THauptDialog& w = h.show();
    w.LanguageClicked(h.ui().ImgGb);
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
}

}  // namespace
