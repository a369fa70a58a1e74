#include "app/AppWindows.h"
#include "ui/Application.h"

#include <QIcon>

int main(int argc, char** argv) {
    Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/vedator-32.png")));
    AppWindows windows(DataDirs::BesideExecutable());
    windows.MainForm.show();
    return app.exec();
}
