// Arbitrary text as the --sim-fault option: parsing never reads out of bounds, and an accepted plan
// is one a simulated tool can act on (a real mode, a count that is not negative, a code of one byte).
#include "sim/SimFaults.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto plan = parseSimFault(text);
    if (plan) {
        if (plan->mode == SimFailure::None || plan->afterExchanges < 0)
            std::abort();
        // A text without ':' names no command, so the fault counts every command.
        if (text.find(':') == std::string_view::npos && plan->code != 0)
            std::abort();
    }
    return 0;
}
