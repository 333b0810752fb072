// Byte and file helpers the tests share: a request or reply payload from its leading bytes, the
// product's own byte-order readers, and whole-file reads and writes.
#pragma once

#include "link/Usbhidinterface.h"
#include "platform/Bytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

// A payload whose first bytes are the given values, the rest zero.
inline Payload payloadOf(std::initializer_list<int> leading)
{
    Payload p{};
    std::size_t i = 0;
    for (int b : leading)
        p[i++] = static_cast<std::uint8_t>(b);
    return p;
}

// The whole file; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with data (a test's own fixture file, so a plain write).
inline void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
