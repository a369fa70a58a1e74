// The least start-up a Qt program with a window can have: one empty window of the main window's size.
#include "bench/StartupProbe.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(341, 375);
    bench::EndProbe(bench::ShowAndWait(window));
}
