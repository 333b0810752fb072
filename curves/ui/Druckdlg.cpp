// The multi-cycle report dialog: day, cycle list and the report of the selected cycles.
#include "curves/ui/Druckdlg.h"
#include "ui/KeyboardOrder.h"

#include "ui/MainContext.h"
#include "ui/MainState.h"
#include "curves/CycleArchive.h"
#include "curves/MultiCycleReport.h"
#include "curves/ui/CurvesFeature.h"
#include "ui/WaitCursor.h"
#include "platform/Clock.h"
#include "texts/Languages.h"

#include "ui_Druckdlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

TDruckDlg::TDruckDlg(CurvesFeature& curves, QWidget* parent)
    : QDialog(parent), curves_(curves), ui_(std::make_unique<Ui::TDruckDlg>())
{
    ui_->setupUi(this);
    setReadingTabOrder(*this);
    // Resizable; the controls keep their places as the form laid them out.
    setSizeGripEnabled(true);
    // The day starts at the clock's today; the spin edits follow only in FormShow.
    ui_->Calendar->setSelectedDate(curves_.context().clock.now().date());
    // Day and month names as the main window's calendar shows them; the captions stay German.
    ui_->Calendar->setLocale(localeFor(curves_.context().state.LanguageIndex));

    connect(ui_->SpinEditMonat, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SpinEditMonatChange(); });
    connect(ui_->SpinEditJahr, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SpinEditJahrChange(); });
    connect(ui_->Calendar, &QCalendarWidget::selectionChanged, this, [this] { CalendarChange(); });
    connect(ui_->BtnDrucken, &QPushButton::clicked, this, [this] { BtnDruckenClick(); });
    connect(ui_->BtnAbbruch, &QPushButton::clicked, this, [this] { reject(); });
}

TDruckDlg::~TDruckDlg() = default;

void TDruckDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events and every show after the first skip both the centring and FormShow.
    if (event->spontaneous() || shown_)
        return;
    // Centred on the screen, not on the main window.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TDruckDlg::FormShow()
{
    // Sets shown_ on the first call, so the rest runs once however often FormShow is called.
    if (std::exchange(shown_, true))
        return;
    const QDate date = ui_->Calendar->selectedDate();
    {
        // Showing the calendar's own month and year is no change of the day.
        const QSignalBlocker quietMonth(ui_->SpinEditMonat);
        const QSignalBlocker quietYear(ui_->SpinEditJahr);
        ui_->SpinEditMonat->setValue(date.month());
        ui_->SpinEditJahr->setValue(date.year());
    }
    ListCycles();
}

void TDruckDlg::ListCycles()
{
    WaitCursor wait;
    QListWidget* list = ui_->LbZyklen;
    const QStringList names = findCycles(curves_.context().link, ui_->Calendar->selectedDate());
    list->clear();
    list->addItems(names);
}

void TDruckDlg::SpinEditMonatChange()
{
    // An invalid date leaves the calendar unchanged, so no relisting happens.
    const QDate date = withMonth(ui_->Calendar->selectedDate(), ui_->SpinEditMonat->value());
    if (date.isValid())
        ui_->Calendar->setSelectedDate(date);
}

void TDruckDlg::SpinEditJahrChange()
{
    const QDate date = withYear(ui_->Calendar->selectedDate(), ui_->SpinEditJahr->value());
    if (date.isValid())
        ui_->Calendar->setSelectedDate(date);
}

void TDruckDlg::CalendarChange()
{
    ListCycles();
}

void TDruckDlg::BtnDruckenClick()
{
    // Rebuilt on every click from the selected rows, in list order. With nothing selected an empty
    // list is passed on.
    reportPaths_.clear();
    const QDate day = ui_->Calendar->selectedDate();
    QListWidget* list = ui_->LbZyklen;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            reportPaths_ << cyclePath(day, list->item(row)->text());
    // The dialog is the parent of the report's preview and messages.
    curves_.showMultiCycleReport(reportPaths_, this);
}

void TDruckDlg::FormClose()
{
    reportPaths_.clear();
}

void TDruckDlg::done(int result)
{
    // done covers accept, reject and closing, so the paths are cleared on every way out.
    FormClose();
    QDialog::done(result);
}
