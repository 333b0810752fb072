// The simulated tool's armed faults.
#include "sim/SimFaults.h"

void SimFaults::inject(SimFailure mode, std::uint8_t code, int count)
{
    if (mode == SimFailure::None)
        return;
    armed_.push_back({mode, code, count});
}

bool SimFaults::take(SimFailure mode, std::uint8_t code)
{
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (!it->appliesTo(mode, code))
            continue;
        if (it->remaining != SimForever && --it->remaining <= 0)
            armed_.erase(it);
        return true;
    }
    return false;
}

int SimFaults::takeAll(SimFailure mode, std::uint8_t code)
{
    int count = 0;
    for (auto it = armed_.begin(); it != armed_.end();) {
        if (it->appliesTo(mode, code)) {
            count = it->remaining;
            it = armed_.erase(it);
        } else {
            ++it;
        }
    }
    return count;
}

bool SimFaults::strikes(SimFailure mode, std::uint8_t code)
{
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (!it->appliesTo(mode, code))
            continue;
        if (it->remaining <= 0 && it->remaining != SimForever) {
            armed_.erase(it);
            return true;
        }
        if (it->remaining != SimForever)
            --it->remaining;
        return false;
    }
    return false;
}
