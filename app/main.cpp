#include "app/AppWindows.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    AppWindows windows(DataDirs::BesideExecutable());
    windows.MainForm.show();
    return app.exec();
}
