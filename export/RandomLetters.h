#pragma once

#include <QByteArray>

// Letters and digits at random, for a temporary name that no one else picks.
QByteArray RandomLetters(int count);
