// The controls of TDruckDlg found by their names, as a user of the form sees them.
#pragma once

#include <QCalendarWidget>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

// Each pointer is null when the dialog has no child of that name and type. findChild searches
// recursively, so controls placed inside Panel1 are found as well.
struct DruckControls {
    explicit DruckControls(QDialog& d)
        : Panel1(d.findChild<QFrame*>(QStringLiteral("Panel1"))),
          CapAwKurveDatum(d.findChild<QLabel*>(QStringLiteral("CapAwKurveDatum"))),
          SpinEditMonat(d.findChild<QSpinBox*>(QStringLiteral("SpinEditMonat"))),
          SpinEditJahr(d.findChild<QSpinBox*>(QStringLiteral("SpinEditJahr"))),
          Calendar(d.findChild<QCalendarWidget*>(QStringLiteral("Calendar"))),
          LbZyklen(d.findChild<QListWidget*>(QStringLiteral("LbZyklen"))),
          BtnDrucken(d.findChild<QPushButton*>(QStringLiteral("BtnDrucken"))),
          BtnAbbruch(d.findChild<QPushButton*>(QStringLiteral("BtnAbbruch")))
    {
    }
    // Tests assert this before touching any member, since the pointers are used afterwards without
    // null checks.
    bool complete() const
    {
        return Panel1 && CapAwKurveDatum && SpinEditMonat && SpinEditJahr && Calendar && LbZyklen && BtnDrucken &&
               BtnAbbruch;
    }
    // These are filled once at construction, so children added or renamed later are not seen.
    QFrame* Panel1;
    QLabel* CapAwKurveDatum;
    QSpinBox* SpinEditMonat;
    QSpinBox* SpinEditJahr;
    QCalendarWidget* Calendar;
    QListWidget* LbZyklen;
    QPushButton* BtnDrucken;
    QPushButton* BtnAbbruch;
};
