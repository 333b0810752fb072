// The small dialog a press protocol starts with: customer, site, technician and the days it covers.
// It only asks; the archive page numbers and makes the protocol with what it answered.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui { class ProtocolDialog; }

struct ProtocolAnswers {
    QString customer, site, technician;
    QDate from, to;
};

class ProtocolDialog : public QDialog {
    Q_OBJECT
public:
    // from and to are proposed; with rangeFixed (chosen cycles of one day) they cannot be changed.
    ProtocolDialog(QWidget* owner, std::uint32_t languageIndex, const QDate& from, const QDate& to, bool rangeFixed);
    ~ProtocolDialog() override;

    Ui::ProtocolDialog& ui() { return *ui_; }
    // What was entered, blanks at either end removed; an inverted range is put in order.
    ProtocolAnswers answers() const;

    // Refuses to close without a customer and a site (the protocol names both).
    void BtnOkClick();

private:
    std::unique_ptr<Ui::ProtocolDialog> ui_;
};
