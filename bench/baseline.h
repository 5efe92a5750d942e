#pragma once

// What the libraries alone need for the work the program does, measured on
// the same documents: the yardstick the program's figures are divided by.

#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

class wxWindow;

struct BaselineNode
{
    int depth;
    std::string element; // the element name the writer uses
    std::string label;   // the name attribute, or empty
    std::string note;    // UTF-8
};

/// Parses the file as the program does and walks it into a flat list.
std::vector<BaselineNode> FlattenDocument(const wxString& path);

/// Seconds to parse the file and build a bare tree control of its shape.
double BaselineLoad(const wxString& path, wxWindow* parent);
/// Seconds for libxml2's SAX parser alone to read the file, keeping nothing:
/// the floor of any load.
double BaselineStream(const wxString& path);
/// Seconds to empty a bare tree of the document's shape.
double BaselineClear(const wxString& path, wxWindow* parent);
/// Seconds for the text writer to write the nodes from memory.
double BaselineSave(const std::vector<BaselineNode>& nodes, const wxString& target, bool gzip);
/// Runs a window's idle work until it asks for no more: the styled control
/// wraps a long text there, after the text is shown.
void FinishIdleWork(wxWindow* window);

/// Seconds for the toolkit's native text control to take and show a text.
double BaselineShowText(const wxString& text, wxWindow* parent);
/// Seconds for a styled text control, wrapping by word as the editor does,
/// to take, show and wrap a text: the component the note editor is built on, alone.
double BaselineShowStyledText(const wxString& text, wxWindow* parent);
/// The same with no undo history and the component's notices of changes
/// turned off, which the toolkit fills with a copy of the whole text: the
/// fastest it shows a text.
double BaselineShowStyledTextQuietly(const wxString& text, wxWindow* parent);

/// Seconds for memmem to find every occurrence of word in the texts, counted
/// into found: the floor of any search, the speed of reading memory.
double BaselineMemmem(const std::vector<std::string_view>& texts, std::string_view word,
                      std::size_t& found);
/// Seconds for PCRE2 alone, compiled with JIT, to find every match of
/// pattern (any case) in the texts, each UTF-8 or, where latin1 says so,
/// ISO-8859-1; the pattern must be ASCII.
double BaselinePcre2(const std::vector<std::string_view>& texts, const std::vector<bool>& latin1,
                     const std::string& pattern, std::size_t& found);
