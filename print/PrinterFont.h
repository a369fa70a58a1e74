#pragma once

#include "print/PageLayout.h"

#include <QFont>

class QPaintDevice;

// The font of printed text: "MS Sans Serif" at 8 points, which a painter scales to the device's resolution.
// Used without kerning or shaping, as the page layout measures text one character at a time.
QFont PrinterTextFont();

// The font measured on the device it will be painted on.
TextMetrics PrinterTextMetrics(const QFont& font, QPaintDevice* device);
