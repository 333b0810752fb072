// Qt SerialPort behind SerialLines. Qt has no call for the driver's time-outs; on Windows, where
// the driver keeps them (and the line control) for the next opener, they are set through the
// handle. POSIX ports keep no time-outs: the bootloader library bounds every answer itself.
#include "platform/QtSerialLines.h"

#include <QSerialPort>
#ifdef Q_OS_WIN
#  include <windows.h>
#endif

QtSerialLines::QtSerialLines() : port_(std::make_unique<QSerialPort>()) {}
QtSerialLines::~QtSerialLines() = default;

bool QtSerialLines::open(const QString& device)
{
    port_->setPortName(device);
    return port_->open(QIODevice::ReadWrite);  // Qt opens serial ports exclusively
}

bool QtSerialLines::setModemLines(bool dtr, bool rts)
{
    const bool a = port_->setDataTerminalReady(dtr);
    const bool b = port_->setRequestToSend(rts);
    port_->clearError();
    return a && b;
}

void QtSerialLines::prepareForLibrary()
{
    // DTR and RTS stay where the sequence left them: no handshake drives them.
    port_->setFlowControl(QSerialPort::NoFlowControl);
#ifdef Q_OS_WIN
    const HANDLE h = reinterpret_cast<HANDLE>(port_->handle());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (GetCommState(h, &dcb)) {
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        SetCommState(h, &dcb);
    }
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = SerialReadIntervalMs;
    t.ReadTotalTimeoutMultiplier = SerialMsPerByte;
    t.ReadTotalTimeoutConstant = SerialTotalConstantMs;
    t.WriteTotalTimeoutMultiplier = SerialMsPerByte;
    t.WriteTotalTimeoutConstant = SerialTotalConstantMs;
    SetCommTimeouts(h, &t);
#endif
    port_->clearError();
}

void QtSerialLines::close()
{
    if (port_->isOpen())
        port_->close();
}
