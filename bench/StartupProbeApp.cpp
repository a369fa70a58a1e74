// The program's own start-up, as app/main.cpp makes it, ending once the main window is painted.
#include "app/AppWindows.h"
#include "bench/StartupProbe.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    AppWindows windows(DataDirs::BesideExecutable(), AppWindows::Creation::AfterFirstPaint);
    bench::EndProbe(bench::ShowAndWait(windows.MainForm));
}
