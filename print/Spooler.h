#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct _http_s;
struct _ipp_s;

struct IppDeleter {
    void operator()(_ipp_s* ipp) const;
};
using IppPtr = std::unique_ptr<_ipp_s, IppDeleter>;

// The system's print spooler (CUPS), asked over a connection of our own: Qt's printer classes wait for it
// without end when it stalls, and do not tell whether it took a job. No call waits longer than
// kSpoolerDeadline for the spooler to answer or to take more of a document; past it the call fails as if
// the spooler could not be reached. The calls block: a window that must go on painting runs them on another
// thread (RunWhileWaiting). A printer is named "queue" or "queue/instance".
inline constexpr std::chrono::milliseconds kSpoolerDeadline{3000};

// What the spooler says of one printer.
struct PrinterFacts {
    bool stopped = false; // a stopped queue would take a job and hold it
    // Its default paper with the margins it cannot print on; none when it does not say.
    std::optional<QPageLayout> page;
};

class SpoolerConnection {
public:
    // None when the spooler's library is missing or the spooler does not answer in time.
    static std::unique_ptr<SpoolerConnection> Open();
    ~SpoolerConnection();
    SpoolerConnection(const SpoolerConnection&) = delete;
    SpoolerConnection& operator=(const SpoolerConnection&) = delete;

    // The user's default printer, as the spooler's own clients find it (LPDEST, PRINTER, the lpoptions files,
    // then the spooler's default); none when there is none.
    std::optional<QString> DefaultPrinter();
    // None when the spooler does not know the printer.
    std::optional<PrinterFacts> Printer(const QString& printer);
    // Hands the PDF document that the descriptor holds (read from its start) to the printer as one job with
    // no name, once only: the connection is used up. True once the spooler has accepted the whole document;
    // a queue that rejects jobs, a document that cannot be read, a spooler that stops answering before that,
    // or prints cancelled meanwhile (PrintCancel.h) give false and leave no job behind where the spooler
    // still answers.
    bool SubmitPdf(const QString& printer, int document);

private:
    explicit SpoolerConnection(_http_s* http);
    static int StillWaiting(_http_s* http, void* connection);
    // The spooler's answer to the request (which it takes), or none for a failure or no answer in time.
    IppPtr Ask(_ipp_s* request);
    void RestartDeadline();
    void Withdraw(const QByteArray& queue, int job);
    bool GaveUp() const { return timedOut_ || cancelled_; }

    _http_s* http_;
    std::chrono::steady_clock::time_point deadline_;
    bool timedOut_ = false;
    bool cancelled_ = false; // prints were cancelled while the spooler was waited for
};
