// Every file dialog the program opens speaks the program's language with none of Qt's English
// left: labels, buttons, tool tips, the column heads and the types in the file list.
#include "tests/support/ui/MainWindowHarness.h"

#include "app/ui/QtPrompts.h"
#include "texts/Texte.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The file dialogs of the program: parameter sets, charts, firmware, reports.
struct DialogCase {
    const char* name;
    bool save;
    FileDialogRequest request;
};

std::vector<DialogCase> dialogCases(const QString& dir)
{
    return {
        {"save parameter set", true, {QStringLiteral("Speichern"), dir, QStringLiteral("TCF"), QStringLiteral("*.tcf"), {}}},
        {"open parameter set", false,
         {QStringLiteral("Konfigurationsdatei laden"), dir, QStringLiteral("TCF"), QStringLiteral("*.tcf"), {}}},
        {"save chart", true, {QStringLiteral("Speichern"), dir, QStringLiteral("JPG"), QStringLiteral("000123_SN.jpg"), {}}},
        {"open firmware", false, {QStringLiteral("Firmware"), dir, {}, {}, QStringLiteral("Intel HEX (*.hex)")}},
    };
}

// Everything of Qt's own that the dialog shows, once its list has been read.
QStringList shownTexts(QFileDialog& dialog)
{
    QStringList out;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (l->isVisibleTo(&dialog))
            out << l->text();
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&dialog))
            continue;
        out << b->text() << b->toolTip();
    }
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->headerData(c, Qt::Horizontal).toString();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            out << model->index(r, 2, root).data().toString();
    }
    out.removeAll(QString());
    return out;
}

// The dialog a Prompts call opens, with its texts taken while it is open.
QStringList textsOfDialog(QtPrompts& prompts, const DialogCase& c, const QString& dir)
{
    QStringList texts;
    QTimer::singleShot(0, [&texts, dir] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setViewMode(QFileDialog::Detail);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        // The file list is read in the background.
        // Listed or not, what is shown is checked.
        (void)QTest::qWaitFor([&] { return view && view->model()->rowCount(view->rootIndex()) >= 2; });
        texts = shownTexts(*dialog);
        dialog->reject();
    });
    if (c.save)
        prompts.saveFile(c.request);
    else
        prompts.openFile(c.request);
    (void)dir;
    return texts;
}

}  // namespace

TEST(QtFileDialogTexts, NoEnglishWordOfQtsInAnyLanguage)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Kurven"));
    for (const char* name : {"satz.tcf", "kurve.jpg", "fw.hex"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Texts that are the same in a language as in English, and names that are no words of Qt's.
    const QSet<QString> same = {QStringLiteral("Kurven"), QStringLiteral("OK"), QStringLiteral("Type"),
                                QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Speichern"),
                                QStringLiteral("Konfigurationsdatei laden"), QStringLiteral("Firmware")};

    // What Qt shows in English, per dialog.
    std::vector<QSet<QString>> english;
    {
        MainWindowHarness h;
        h.writeIni(QByteArray("[Settings]\r\nLanguage=1\r\n"));
        h.show();
        QtPrompts prompts(&h.window());
        for (const DialogCase& c : dialogCases(dir.path())) {
            const QStringList t = textsOfDialog(prompts, c, dir.path());
            ASSERT_FALSE(t.isEmpty()) << c.name;
            // The folder's type is among what is compared: the word Qt 6 asks under a context of its own.
            ASSERT_TRUE(t.contains(QStringLiteral("Folder"))) << c.name << ": " << t.join(QStringLiteral(" | ")).toStdString();
            english.emplace_back(t.begin(), t.end());
        }
    }
    for (std::uint32_t lang = 0; lang < LanguageCount; ++lang) {
        if (lang == LangEnglish)
            continue;
        SCOPED_TRACE(lang);
        MainWindowHarness h;
        h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(lang) + "\r\n");
        h.show();
        QtPrompts prompts(&h.window());
        const auto cases = dialogCases(dir.path());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            QStringList left;
            for (const QString& text : textsOfDialog(prompts, cases[i], dir.path()))
                if (english[i].contains(text) && !same.contains(text) && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                    left << text;
            left.removeDuplicates();
            EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
        }
    }
}
