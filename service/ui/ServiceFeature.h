// The service page's record setters: data store, tool clock, warranty start, service counter,
// operating time and press-cycle counter. Each checks its input where it has one, asks before it
// changes the tool, and sends one command; the status refresh shows the outcome.
#pragma once

#include "ui/MainContext.h"

#include <QObject>

class StatusFeature;

class ServiceFeature : public QObject {
    Q_OBJECT
public:
    // After a warranty change the warranty edits show the tool's value again through status.
    ServiceFeature(MainContext& ctx, StatusFeature& status);

    MainContext& context() { return ctx_; }

public slots:
    void BtnFormatSDClick();
    void BtnSetDateTimeHerstellerClick();
    // Only once the warranty runs; otherwise text 79 explains why not.
    void BtnSetDateTimeKundeClick();
    void BtnDeleteGarantieClick();
    void BtnSetGarantieClick();
    void BtnResetServiceClick();
    void BtnResetBsMotorClick();
    void BtnSetPzClick();
    // When EditServiceZaehler loses the focus: cap its value at the service interval.
    void EditServiceZaehlerExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ask(int textId);
    // Copies into the archive what it lacks of the tool's cycles, with a progress window whose
    // cancel button stops it; true when every cycle is archived.
    bool syncBeforeErase(const QString& serial);
    void openDateTimeDialog();

    MainContext& ctx_;
    StatusFeature& status_;
};
