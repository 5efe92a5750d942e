#pragma once

#include <libxml/xmlerror.h>

/// File-level I/O problems bypass the parser's quiet options, and a failed
/// write is reported by the writer too: both would go to stderr. While one of
/// these lives they still reach the last-error record, and the user hears of
/// them through our own message instead.
class QuietLibraryErrors
{
public:
    QuietLibraryErrors();
    ~QuietLibraryErrors();
    QuietLibraryErrors(const QuietLibraryErrors&) = delete;
    QuietLibraryErrors& operator=(const QuietLibraryErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};
