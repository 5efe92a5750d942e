/*
 * Silences libxml2's generic error output for an object's lifetime by swapping in an empty
 * handler, then restoring the saved one.
 */
#include "storage/quiet_library_errors.h"

#include <libxml/globals.h>

namespace
{
void IgnoreMessage(void*, const char*, ...) {}
} // namespace

QuietLibraryErrors::QuietLibraryErrors()
    : m_handler(xmlGenericError), m_context(xmlGenericErrorContext)
{
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
}

QuietLibraryErrors::~QuietLibraryErrors()
{
    xmlSetGenericErrorFunc(m_context, m_handler);
}
