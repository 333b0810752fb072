// Every caption, button and value of the main window's pages fits its control in each of the seven
// languages: a text wider than its control is cut off or runs into its neighbour.
#include "tests/support/ui/MainWindowHarness.h"

#include "texts/Texte.h"
#include "ui_Main.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// A text that does not fit: what and where, and how many pixels it needs against what it has.
struct Misfit {
    QString control, text;
    int needs, has;
};

QString withoutMnemonic(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Room around a text inside its control: a button's bevel, a group box's title indent, an edit's frame.
constexpr int ButtonPadding = 8, GroupTitlePadding = 16, EditPadding = 8;

void collectMisfits(QWidget& root, std::vector<Misfit>& out)
{
    auto check = [&](QWidget* w, const QString& text, int needs, int has) {
        if (needs > has)
            out.push_back({w->objectName(), text, needs, has});
    };
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty() && !label->wordWrap())
            check(w, label->text(), widestLine(fm, label->text()), label->contentsRect().width());
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            check(w, box->text(), box->sizeHint().width(), box->width());
        else if (auto* button = qobject_cast<QPushButton*>(w); button && !button->text().isEmpty())
            check(w, button->text(), fm.horizontalAdvance(withoutMnemonic(button->text())) + ButtonPadding, button->width());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            check(w, group->title(), fm.horizontalAdvance(group->title()) + GroupTitlePadding, group->width());
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty() &&
                                                           !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            check(w, edit->text(), fm.horizontalAdvance(edit->text()) + EditPadding, edit->width());
    }
}

// The widest values the program writes into the read-outs, in the language shown.
void fillWidestValues(Ui::THauptDialog& ui, std::uint32_t lang)
{
    const QString serviceDue = LangText(lang, 78);
    ui.LblServiceZaehler->setText(serviceDue);
    ui.EditServiceZaehler->setText(serviceDue);
    ui.LblDatum->setText(QStringLiteral("28.12.2026  23:58:58"));
    ui.LblDatumHersteller->setText(QStringLiteral("28.12.2026  23:58:58"));
    ui.LblStartGarantie->setText(QStringLiteral("28.12.2026  23:58"));
    ui.LblPresszyklen->setText(QStringLiteral("999999"));
    ui.LblBsMotor->setText(QStringLiteral("99999h 58m 58s"));
    ui.LblBsMotorHersteller->setText(QStringLiteral("99999h 58m 58s"));
    ui.LblTemperatur->setText(QStringLiteral("-261°C"));
    ui.LblUbatt->setText(QStringLiteral("16.8V"));
    ui.EditRlzKunde->setText(QStringLiteral("12.5"));
    ui.LblMaschTyp->setText(QStringLiteral("AKP 600 WWWWWWWW"));
    ui.LblVarianteTxt->setText(QStringLiteral("Standard 60kN WWW"));
}

std::string describe(std::uint32_t lang, const std::vector<Misfit>& misfits)
{
    std::string s = "language " + std::to_string(lang) + ":";
    for (const Misfit& m : misfits)
        s += "\n  " + m.control.toStdString() + " \"" + m.text.toStdString() + "\" needs " +
             std::to_string(m.needs) + " px, has " + std::to_string(m.has);
    return s;
}

TEST(TextFit, EveryCaptionButtonAndValueFitsItsControlInEveryLanguage)
{
    for (std::uint32_t lang = 0; lang < LanguageCount; ++lang) {
        MainWindowHarness h({.manufacturer = true});
        h.writeIni(QByteArray("[Settings]\r\nLanguage=") + QByteArray::number(lang) + "\r\n");
        h.show();
        Ui::THauptDialog& ui = h.ui();
        fillWidestValues(ui, lang);

        std::vector<Misfit> misfits;
        for (QWidget* page : {static_cast<QWidget*>(ui.GroupBoxLanguage), ui.TS_MaschinenStatus, ui.TS_Service,
                              ui.TS_KundenTagebuch, ui.TS_ServiceTagebuch, ui.TS_Info})
            collectMisfits(*page, misfits);
        // Every error and warning name in the status line and in the chart's measured data.
        for (int id = 85; id <= 95; ++id) {
            for (QLabel* value : {ui.LblFehlermeldung, ui.LblChartErrorCode, ui.LblChartWarnCode}) {
                value->setText(LangText(lang, id));
                if (const int needs = value->fontMetrics().horizontalAdvance(value->text()); needs > value->width())
                    misfits.push_back({value->objectName(), value->text(), needs, value->width()});
            }
        }
        // The tabs the user sees fit side by side without scroll arrows.
        QTabBar* tabs = ui.PageControl->tabBar();
        int tabWidth = 0;
        for (int i = 0; i < tabs->count(); ++i)
            tabWidth += tabs->tabRect(i).width();
        if (tabWidth > ui.PageControl->width())
            misfits.push_back({QStringLiteral("PageControl"), QStringLiteral("tabs"), tabWidth, ui.PageControl->width()});

        EXPECT_TRUE(misfits.empty()) << describe(lang, misfits);
    }
}

TEST(TextFit, TheCheckSeesAClippedCaption)
{
    // The Spanish operating-hours caption as it once was, in the status group's caption width.
    MainWindowHarness h;
    h.show();
    QLabel* caption = h.ui().CapBetriebsstunden;
    caption->setText(QStringLiteral("Horas de funcionamiento del motor:"));
    std::vector<Misfit> misfits;
    collectMisfits(*h.ui().GbInfo, misfits);
    ASSERT_EQ(misfits.size(), 1u);
    EXPECT_EQ(misfits[0].control, QStringLiteral("CapBetriebsstunden"));
    EXPECT_GT(misfits[0].needs, misfits[0].has);
}

}  // namespace
