/*
 * Draws each character independently from Qt's global generator.
 */
#include "export/RandomLetters.h"

#include <QRandomGenerator>

QByteArray RandomLetters(int count) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters(count, '\0');
    for (char& letter : letters) {
        // sizeof counts the closing NUL: 63 - 1 gives indexes 0 to 61.
        letter = kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    }
    return letters;
}
