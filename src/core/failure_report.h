#pragma once

#include <functional>

#include "storage/exception.h"

class wxWindow;

/// Shows the message in a box owned by parent, or logs it; Fatal never
/// returns. Returns the severity.
int ReportException(const ArveloException& error, wxWindow* parent, bool toLog);

/// Runs body; an ArveloException it raises, or memory that runs out, is
/// reported in a message box owned by parent (a Fatal one ends the program).
/// True when body ran through.
bool ReportFailure(wxWindow* parent, const std::function<void()>& body);
