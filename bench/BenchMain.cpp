// The main of every benchmark program: a QApplication on the offscreen platform (the windows need one),
// and a report that also feeds the summary table when --table=FILE is given.
#include "bench/TableReporter.h"
#include "modules/OptionalModule.h"

#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    FindModulesIn(VEDATOR_MODULE_DIR);
    std::string tablePath;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--table=", 8) == 0) {
            tablePath = argv[i] + 8;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    // Every benchmark formats times in one locale's long time format, whatever the machine's is. The locale
    // is read from the environment once; programs the benchmarks start keep the machine's.
    const bool hadAll = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray all = qgetenv("LC_ALL");
    const bool hadTime = qEnvironmentVariableIsSet("LC_TIME");
    const QByteArray time = qgetenv("LC_TIME");
    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "ru_RU.UTF-8");
    QApplication app(count, args.data());
    (void)QLocale::system().timeFormat(QLocale::LongFormat);
    hadAll ? qputenv("LC_ALL", all) : qunsetenv("LC_ALL");
    hadTime ? qputenv("LC_TIME", time) : qunsetenv("LC_TIME");
    TableReporter reporter(tablePath);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.AnyError() ? 1 : 0;
}
