#pragma once

#include <QString>

// The system's print spooler (CUPS), asked directly: Qt's print engine does not tell whether the spooler
// took a job. A printer is named as QPrinterInfo names it ("queue" or "queue/instance").

// The spooler can be reached, knows the printer, and the printer is not stopped (a stopped queue would
// take the job and hold it).
bool PrinterReady(const QString& printer);

// Hands a finished PDF document to the printer, with no document name. True once the spooler has accepted
// the job; a queue that rejects jobs, or a spooler that cannot be reached, gives false.
bool SubmitPdf(const QString& printer, const QString& pdfFile);
