#pragma once

#include <string_view>

class OutlineReceiver;

/// A TaskPaper file as its outline: a line ending in ":" (tags may follow)
/// is a project, a line beginning "- " a task, each a node labelled without
/// that markup and nested by its indentation (OutlineIndent); any other
/// line is a note line of the item above, blank lines between a note's
/// lines kept. Tags ("@done") stay in the labels as written.
class TaskPaper
{
public:
    static void Read(std::string_view text, OutlineReceiver& receiver);
};
