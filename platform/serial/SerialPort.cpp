// Port numbers to device names.
#include "platform/serial/SerialPort.h"

std::string serialDeviceForPort(int n)
{
    if (n < 1 || n > 255)
        return {};
#if defined(_WIN32)
    return (n > 9 ? "\\\\.\\COM" : "COM") + std::to_string(n);
#else
    // Numbering shifts by one: port 1 gives /dev/ttyS0, port 12 gives /dev/ttyS11.
    return "/dev/ttyS" + std::to_string(n - 1);
#endif
}
