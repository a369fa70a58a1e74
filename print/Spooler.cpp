#include "print/Spooler.h"

#include <QFile>
#include <cups/cups.h>
#include <dlfcn.h>
#include <memory>
#include <string_view>

namespace {

struct DestName {
    QByteArray queue;
    QByteArray instance; // empty for the queue's own settings
};

DestName SplitName(const QString& printer) {
    const qsizetype slash = printer.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {printer.toUtf8(), {}};
    }
    return {printer.left(slash).toUtf8(), printer.mid(slash + 1).toUtf8()};
}

// The spooler's library is opened at the first print, not linked: it brings some twenty libraries of its
// own (TLS, Kerberos, service discovery) that every start of the program would load for nothing. Without
// it no job can start, as without a spooler.
struct CupsLibrary {
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsPrintFile2) printFile2 = nullptr;

    bool Loaded() const { return getNamedDest && getOption && freeDests && printFile2; }
};

template <class Function> void Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

const CupsLibrary& Cups() {
    static const CupsLibrary cups = [] {
        CupsLibrary loaded;
        if (void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            Resolve(library, "cupsGetNamedDest", loaded.getNamedDest);
            Resolve(library, "cupsGetOption", loaded.getOption);
            Resolve(library, "cupsFreeDests", loaded.freeDests);
            Resolve(library, "cupsPrintFile2", loaded.printFile2);
        }
        return loaded;
    }();
    return cups;
}

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { Cups().freeDests(1, dest); }
};

constexpr std::string_view kPrinterStopped = "5"; // IPP printer-state "stopped"

} // namespace

bool PrinterReady(const QString& printer) {
    if (!Cups().Loaded()) {
        return false;
    }
    const DestName name = SplitName(printer);
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(Cups().getNamedDest(
        CUPS_HTTP_DEFAULT, name.queue.constData(), name.instance.isEmpty() ? nullptr : name.instance.constData()));
    if (!dest) {
        return false;
    }
    const char* state = Cups().getOption("printer-state", dest->num_options, dest->options);
    return state == nullptr || state != kPrinterStopped;
}

bool SubmitPdf(const QString& printer, const QString& pdfFile) {
    if (!Cups().Loaded()) {
        return false;
    }
    // An instance's saved options are not applied: the job goes to its queue as it is.
    const DestName name = SplitName(printer);
    const QByteArray file = QFile::encodeName(pdfFile);
    return Cups().printFile2(CUPS_HTTP_DEFAULT, name.queue.constData(), file.constData(), nullptr, 0, nullptr) != 0;
}
