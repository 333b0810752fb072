// The production page's end-of-line test: "Prüfungen" runs all nine tests, each "..." button one,
// "Abbruch" ends the wait for the push button or the clock. The results grid is the page's 33
// labels; operator questions use the notice box TInfoBox. While a run lasts the connection
// monitor is stopped and the programming buttons are off.
#pragma once

#include "app/ui/MainContext.h"

#include <QObject>
#include <memory>

class ProductionTest;
class QTimer;

class ProductionTestFeature : public QObject {
    Q_OBJECT
public:
    explicit ProductionTestFeature(MainContext& ctx);
    ~ProductionTestFeature() override;

    MainContext& context() { return ctx_; }
    ProductionTest& test() { return *test_; }
    bool running() const;

public slots:
    void BtnTestClick();
    // The single-test buttons; a sender that is none of them does nothing.
    void BtnEinzeltest(QObject* sender);
    void BtnAbbruchClick();

protected:
    // Closing the window during a run ends the run first (motor stopped, LEDs off), then closes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Grid;
    class Box;
    // Around a run: monitor stopped, programming and test buttons off; the run's result.
    int runHeld(int n);
    bool pageBusy() const;
    QTimer* searchDevice();

    MainContext& ctx_;
    std::unique_ptr<Grid> grid_;
    std::unique_ptr<Box> box_;
    std::unique_ptr<ProductionTest> test_;
    bool closeRequested_ = false;
};
