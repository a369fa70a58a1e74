#pragma once

// For a program that is ending (a logout, a shutdown): every print in progress stops, and every one to come
// fails at once. No further page is painted, a job the spooler began is cancelled there, and the print
// reports failure. Never undone. Safe to call from a signal handler, from any thread.
void CancelAllPrints();

bool PrintsCancelled();
