#pragma once

#include <QString>

class QWidget;

// Types text key by key, Cyrillic included (QTest::keyClicks handles Latin-1 only).
void TypeText(QWidget* widget, const QString& text);
