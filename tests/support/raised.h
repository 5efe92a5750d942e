#pragma once

#include <memory>
#include <utility>

#include <wx/string.h>

#include "storage/exception.h"

/// Runs f and hands back the ArveloException it throws, or null. The program
/// throws by pointer and leaves the catch site to delete it.
template <typename F> std::unique_ptr<ArveloException> Raised(F f)
{
    try
    {
        f();
    }
    catch (ArveloException* raised)
    {
        return std::unique_ptr<ArveloException>(raised);
    }
    return nullptr;
}

/// Message and severity of what Raised caught, so one comparison shows both.
inline std::pair<wxString, int> MessageAndSeverity(const std::unique_ptr<ArveloException>& error)
{
    if (!error)
        return {"<nothing thrown>", -1};
    return {error->GetMessage(), error->GetSeverity()};
}
