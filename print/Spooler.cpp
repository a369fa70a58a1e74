#include "print/Spooler.h"

#include "print/PrintCancel.h"

#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QUrl>
#include <array>
#include <cups/cups.h>
#include <dlfcn.h>
#include <string_view>
#include <unistd.h>

namespace {

// The queue of "queue" or "queue/instance": an instance's saved options are not applied, the job goes to its
// queue as it is.
QByteArray QueueOf(const QString& printer) {
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// The spooler's library is opened at the first print, not linked: it brings some twenty libraries of its
// own (TLS, Kerberos, service discovery) that every start of the program would load for nothing. Without
// it no job can start, as without a spooler.
struct CupsLibrary {
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&httpConnect2) connect = nullptr;
    decltype(&httpSetTimeout) setTimeout = nullptr;
    decltype(&httpClose) close = nullptr;
    decltype(&ippGetStatusCode) statusCode = nullptr;
    decltype(&ippNewRequest) newRequest = nullptr;
    decltype(&ippAddString) addString = nullptr;
    decltype(&ippAddStrings) addStrings = nullptr;
    decltype(&cupsDoRequest) doRequest = nullptr;
    decltype(&ippFindAttribute) findAttribute = nullptr;
    decltype(&ippGetCollection) getCollection = nullptr;
    decltype(&ippGetInteger) getInteger = nullptr;
    decltype(&ippGetString) getString = nullptr;
    decltype(&ippDelete) deleteIpp = nullptr;
    decltype(&pwgMediaForPWG) mediaForPwg = nullptr;
    decltype(&cupsCreateJob) createJob = nullptr;
    decltype(&cupsStartDocument) startDocument = nullptr;
    decltype(&cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&cupsFinishDocument) finishDocument = nullptr;
    decltype(&cupsCancelJob2) cancelJob = nullptr;

    bool loaded = false;
};

template <class Function> bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const CupsLibrary& Cups();

} // namespace

void IppDeleter::operator()(ipp_t* ipp) const {
    Cups().deleteIpp(ipp);
}

namespace {

const CupsLibrary& Cups() {
    static const CupsLibrary cups = [] {
        CupsLibrary c;
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return c;
        }
        c.loaded =
            Resolve(library, "cupsServer", c.server) && Resolve(library, "ippPort", c.port) &&
            Resolve(library, "cupsEncryption", c.encryption) && Resolve(library, "httpConnect2", c.connect) &&
            Resolve(library, "httpSetTimeout", c.setTimeout) && Resolve(library, "httpClose", c.close) &&
            Resolve(library, "ippGetStatusCode", c.statusCode) && Resolve(library, "ippNewRequest", c.newRequest) &&
            Resolve(library, "ippAddString", c.addString) && Resolve(library, "ippAddStrings", c.addStrings) &&
            Resolve(library, "cupsDoRequest", c.doRequest) && Resolve(library, "ippFindAttribute", c.findAttribute) &&
            Resolve(library, "ippGetCollection", c.getCollection) && Resolve(library, "ippGetInteger", c.getInteger) &&
            Resolve(library, "ippGetString", c.getString) && Resolve(library, "ippDelete", c.deleteIpp) &&
            Resolve(library, "pwgMediaForPWG", c.mediaForPwg) && Resolve(library, "cupsCreateJob", c.createJob) &&
            Resolve(library, "cupsStartDocument", c.startDocument) &&
            Resolve(library, "cupsWriteRequestData", c.writeRequestData) &&
            Resolve(library, "cupsFinishDocument", c.finishDocument) && Resolve(library, "cupsCancelJob2", c.cancelJob);
        return c;
    }();
    return cups;
}

constexpr auto kPoll = std::chrono::milliseconds(200);
constexpr double kHundredthsOfMm = 100;

// Sizes and margins the spooler gives in hundredths of a millimetre.
std::optional<QPageLayout> PageOf(double width, double length, const QMarginsF& margins) {
    if (width <= 0 || length <= 0) {
        return std::nullopt;
    }
    const QPageSize size(QSizeF(width, length) / kHundredthsOfMm, QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    QPageLayout page(size, QPageLayout::Portrait, margins / kHundredthsOfMm, QPageLayout::Millimeter);
    if (!page.isValid()) {
        return std::nullopt;
    }
    return page;
}

int IntegerIn(ipp_t* collection, const char* name) {
    const CupsLibrary& cups = Cups();
    ipp_attribute_t* attribute = cups.findAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute ? cups.getInteger(attribute, 0) : 0;
}

// The default paper: its size and margins from media-col-default, or its size alone from media-default.
std::optional<QPageLayout> DefaultPage(ipp_t* answer) {
    const CupsLibrary& cups = Cups();
    if (ipp_attribute_t* media = cups.findAttribute(answer, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
        ipp_t* col = cups.getCollection(media, 0);
        ipp_attribute_t* sizeAttribute = cups.findAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
        if (ipp_t* size = sizeAttribute ? cups.getCollection(sizeAttribute, 0) : nullptr) {
            const QMarginsF margins(IntegerIn(col, "media-left-margin"), IntegerIn(col, "media-top-margin"),
                                    IntegerIn(col, "media-right-margin"), IntegerIn(col, "media-bottom-margin"));
            if (auto page = PageOf(IntegerIn(size, "x-dimension"), IntegerIn(size, "y-dimension"), margins)) {
                return page;
            }
        }
    }
    if (ipp_attribute_t* media = cups.findAttribute(answer, "media-default", IPP_TAG_ZERO)) {
        if (const char* name = cups.getString(media, 0, nullptr)) {
            if (const pwg_media_t* known = cups.mediaForPwg(name)) {
                return PageOf(known->width, known->length, {});
            }
        }
    }
    return std::nullopt;
}

// The default a user chose for their own programs, as the spooler's clients read it: the environment, then the
// user's and the system's lpoptions file (as "Default queue[/instance]").
std::optional<QString> DefaultPrinterChosenByUser() {
    for (const char* variable : {"LPDEST", "PRINTER"}) {
        const QString value = qEnvironmentVariable(variable);
        // "lp" in PRINTER is the old System V name for "whatever the default is".
        if (!value.isEmpty() && !(value == QStringLiteral("lp") && std::string_view(variable) == "PRINTER")) {
            return value;
        }
    }
    const QString home = QDir::homePath() + QStringLiteral("/.cups/lpoptions");
    const QString system = QStringLiteral("/etc/cups/lpoptions");
    for (const QString& path : {home, system}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().simplified().split(' ');
            if (words.size() >= 2 && words[0].toLower() == "default") {
                return QString::fromUtf8(words[1]);
            }
        }
    }
    return std::nullopt;
}

} // namespace

SpoolerConnection::SpoolerConnection(_http_s* http) : http_(http) {
    RestartDeadline();
    // Called whenever the spooler has been silent for kPoll: the call gives up once its deadline has passed.
    Cups().setTimeout(http_, std::chrono::duration<double>(kPoll).count(), &SpoolerConnection::StillWaiting, this);
}

SpoolerConnection::~SpoolerConnection() {
    if (http_ != nullptr) {
        Cups().close(http_);
    }
}

std::unique_ptr<SpoolerConnection> SpoolerConnection::Open() {
    const CupsLibrary& cups = Cups();
    if (!cups.loaded) {
        return nullptr;
    }
    http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                                static_cast<int>(kSpoolerDeadline.count()), nullptr);
    if (http == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<SpoolerConnection>(new SpoolerConnection(http));
}

int SpoolerConnection::StillWaiting(_http_s*, void* connection) {
    auto* self = static_cast<SpoolerConnection*>(connection);
    if (PrintsCancelled()) {
        self->cancelled_ = true;
        return 0;
    }
    if (std::chrono::steady_clock::now() < self->deadline_) {
        return 1;
    }
    self->timedOut_ = true;
    return 0;
}

void SpoolerConnection::RestartDeadline() {
    deadline_ = std::chrono::steady_clock::now() + kSpoolerDeadline;
}

// The spooler library's own lookups of a destination fall back on connections of their own, with no deadline,
// when the spooler does not answer: the requests are made here, on this connection only.
IppPtr SpoolerConnection::Ask(ipp_t* request) {
    RestartDeadline();
    IppPtr answer(Cups().doRequest(http_, request, "/"));
    if (GaveUp() || !answer || Cups().statusCode(answer.get()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        return nullptr;
    }
    return answer;
}

std::optional<QString> SpoolerConnection::DefaultPrinter() {
    if (auto chosen = DefaultPrinterChosenByUser()) {
        return chosen;
    }
    const CupsLibrary& cups = Cups();
    const IppPtr answer = Ask(cups.newRequest(IPP_OP_CUPS_GET_DEFAULT));
    ipp_attribute_t* name = answer ? cups.findAttribute(answer.get(), "printer-name", IPP_TAG_NAME) : nullptr;
    const char* text = name ? cups.getString(name, 0, nullptr) : nullptr;
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(text);
}

std::optional<PrinterFacts> SpoolerConnection::Printer(const QString& printer) {
    const CupsLibrary& cups = Cups();
    // The spooler knows a printer and a class of printers alike by a URI of this form.
    const QByteArray uri = "ipp://localhost/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(QueueOf(printer)));
    ipp_t* request = cups.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    static constexpr std::array<const char*, 3> kWanted = {"printer-state", "media-col-default", "media-default"};
    cups.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", kWanted.size(), nullptr,
                    kWanted.data());
    const IppPtr answer = Ask(request);
    if (!answer) {
        return std::nullopt;
    }
    PrinterFacts facts;
    ipp_attribute_t* state = cups.findAttribute(answer.get(), "printer-state", IPP_TAG_ENUM);
    facts.stopped = state != nullptr && cups.getInteger(state, 0) == IPP_PSTATE_STOPPED;
    facts.page = DefaultPage(answer.get());
    return facts;
}

bool SpoolerConnection::SubmitPdf(const QString& printer, int document) {
    if (PrintsCancelled()) {
        return false;
    }
    const CupsLibrary& cups = Cups();
    const QByteArray queue = QueueOf(printer);
    RestartDeadline();
    const int job = cups.createJob(http_, queue.constData(), nullptr, 0, nullptr);
    if (job == 0) {
        return false;
    }
    bool sent = !GaveUp() &&
                cups.startDocument(http_, queue.constData(), job, nullptr, CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && ::lseek(document, 0, SEEK_SET) == 0;
    std::array<char, 1 << 16> buffer;
    while (sent) {
        if (PrintsCancelled()) {
            cancelled_ = true;
            sent = false;
            break;
        }
        const ssize_t got = ::read(document, buffer.data(), buffer.size());
        if (got <= 0) {
            sent = got == 0;
            break;
        }
        // A spooler that goes on taking the document may take long for a large one; each part has its deadline.
        RestartDeadline();
        sent = cups.writeRequestData(http_, buffer.data(), static_cast<std::size_t>(got)) == HTTP_STATUS_CONTINUE;
    }
    if (sent) {
        RestartDeadline();
        sent = cups.finishDocument(http_, queue.constData()) < IPP_STATUS_REDIRECTION_OTHER_SITE && !GaveUp();
    }
    if (!sent && !timedOut_) {
        // The spooler answers, but has not taken the document, or the print was cancelled: the job it began must
        // not wait there for it.
        Withdraw(queue, job);
    }
    return sent;
}

// Cancels the job over a connection of its own: this one may be in the middle of handing over the document.
// A cancelled print asks no longer than one poll for the spooler to answer.
void SpoolerConnection::Withdraw(const QByteArray& queue, int job) {
    Cups().close(http_);
    http_ = nullptr;
    if (const auto fresh = Open()) {
        fresh->RestartDeadline();
        Cups().cancelJob(fresh->http_, queue.constData(), job, 0);
    }
}
