// Holds a timer for the life of a handler, so every way out restarts it. A timer that was not
// running (stopped by someone else, or a test driving the ticks by hand) stays stopped.
#pragma once

#include <QTimer>

class TimerHold {
public:
    explicit TimerHold(QTimer* timer) : timer_(timer && timer->isActive() ? timer : nullptr)
    {
        if (timer_)
            timer_->stop();
    }
    ~TimerHold()
    {
        if (timer_)
            timer_->start();
    }
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

private:
    QTimer* timer_;
};
