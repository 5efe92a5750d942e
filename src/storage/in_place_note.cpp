/*
 * Words the messages for a failed save from what the SafeFileWriter reports about it.
 */
#include "storage/in_place_note.h"

#include <cerrno>

#include "storage/exception.h"
#include "storage/local_file.h"
#include "storage/safe_file_writer.h"

wxString InPlaceFailureNote(const SafeFileWriter& file)
{
    // Asked first, so a file that was put back is never called incomplete, even if a backup path
    // is set.
    if (file.WasPutBack())
        return "The file could only be written in place; what it held before has been put "
               "back, so it is as it was.";
    if (!file.GetBackupPath().empty())
        return "The file could only be written in place and may now be incomplete. Its "
               "previous content is kept in " +
               wxString(file.GetBackupPath().c_str(), *wxConvFileName);
    return wxString();
}

wxString WriteFailureReason(const SafeFileWriter& file)
{
    if (file.GetRefusedType() != 0)
        return LocalFile::NotRegular(file.GetRefusedType());
    // EIO stands in when no error number was recorded.
    return SystemErrorText(file.GetError() != 0 ? file.GetError() : EIO);
}
