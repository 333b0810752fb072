// The application's title: the main window's caption and the caption of the program's plain
// message boxes (text 0 in German).
#pragma once

#include <QString>

inline const QString& applicationTitle()
{
    static const QString title = QStringLiteral("Analysesoftware für Akku Press- und Schneidwerkzeuge");
    return title;
}
