// The least start-up a Qt program with a window can have: one empty window of the main window's size.
// With "label", the window shows one line of text, so that the fonts are found and loaded as well.
#include "bench/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <cstring>

int main(int argc, char** argv) {
    const bool withLabel = argc > 1 && std::strcmp(argv[1], "label") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(341, 375);
    if (withLabel) {
        (new QLabel(QStringLiteral("Ведатор"), &window))->move(24, 56);
    }
    bench::EndProbe(bench::ShowAndWait(window));
}
