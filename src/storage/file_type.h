#pragma once

/// How a document is stored. The document file dialogs list their filters in
/// this order, so the index of the filter the user picked is the file type.
enum ArveloFileType
{
    FileTypePlain = 0,
    FileTypeGzip = 1,     // "*.gz"
    FileTypeCompress = 2, // "*.Z", written as gzip too
    FileTypeCount = 3
};
