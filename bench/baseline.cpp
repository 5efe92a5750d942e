/*
 * Times libxml2, wxWidgets controls, memmem and PCRE2 at bare tasks and returns seconds on a
 * steady clock. Walk visits a parsed document in order, both to fill a tree control and to flatten
 * the document into nodes that BaselineSave can write back without parsing again. The functions
 * that take a parent window create a control in it, let wxTheApp handle pending events so that
 * painting counts too, and destroy the control after the clock is read. They therefore need a
 * running application object.
 */
#include "baseline.h"

#include <chrono>
#include <cstring>

// Must come before pcre2.h, which uses it to map the generic names such as pcre2_compile to their
// 8-bit versions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>
#include <wx/app.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace
{
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Recovery keeps what can be read of a malformed file, and HUGE lifts the parser's built-in size
// and depth limits.
const int ParseOptions =
    XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

std::string Utf8(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Element children of node, each followed by its own, in document order.
template <typename Visit> void Walk(xmlNodePtr node, int depth, Visit visit)
{
    for (xmlNodePtr child = node->children; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        visit(child, depth);
        Walk(child, depth + 1, visit);
    }
}

// Only direct text children count, and the first one ends the search: text after a child element
// is left out unless none came before it.
std::string FirstText(xmlNodePtr element)
{
    for (xmlNodePtr child = element->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE)
            return Utf8(child->content);
    return {};
}

std::string Label(xmlNodePtr element)
{
    // xmlGetProp returns a copy that the caller must free. The element's own name stands in only
    // when the attribute is absent; a present but empty attribute gives an empty label.
    xmlChar* name = xmlGetProp(element, BAD_CAST "name");
    std::string label = name ? Utf8(name) : Utf8(element->name);
    xmlFree(name);
    return label;
}

void BuildBareTree(wxTreeCtrl* tree, xmlDocPtr doc)
{
    std::vector<wxTreeItemId> parents{tree->AddRoot("ARVr")};
    Walk(xmlDocGetRootElement(doc), 0, [&](xmlNodePtr element, int depth) {
        // parents[d] is the item under which an element of depth d goes, with the root at 0. After
        // an element at depth 2 the list holds four items; a next one at depth 0 cuts it to the
        // root alone, then adds itself as the parent for depth 1.
        parents.resize(static_cast<size_t>(depth) + 1);
        parents.push_back(tree->AppendItem(parents[static_cast<size_t>(depth)],
                                           wxString::FromUTF8(Label(element))));
    });
}

wxTreeCtrl* NewBareTree(wxWindow* parent)
{
    auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(),
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
    return tree;
}
} // namespace

std::vector<BaselineNode> FlattenDocument(const wxString& path)
{
    std::vector<BaselineNode> nodes;
    xmlDocPtr doc = xmlReadFile(path.utf8_str(), nullptr, ParseOptions);
    if (!doc)
        return nodes;
    Walk(xmlDocGetRootElement(doc), 0, [&](xmlNodePtr element, int depth) {
        // Label would fall back to the element name, and BaselineSave would then write a name
        // attribute that the document never had.
        const bool hasName = xmlHasProp(element, BAD_CAST "name") != nullptr;
        nodes.push_back({depth, Utf8(element->name), hasName ? Label(element) : std::string(),
                         FirstText(element)});
    });
    xmlFreeDoc(doc);
    return nodes;
}

double BaselineLoad(const wxString& path, wxWindow* parent)
{
    wxTreeCtrl* tree = NewBareTree(parent);
    auto start = Clock::now();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadFile(context, path.utf8_str(), nullptr, ParseOptions);
    BuildBareTree(tree, doc);
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    // Lets the tree paint inside the timed span. With true, a call made during another yield does
    // nothing instead of raising an assertion.
    wxTheApp->Yield(true);
    double seconds = Since(start);
    tree->Destroy();
    return seconds;
}

double BaselineStream(const wxString& path)
{
    auto start = Clock::now();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    // A SAX2 handler that is told of nothing: only the parsing remains.
    xmlSAXHandler* sax = context->sax;
    *sax = xmlSAXHandler{};
    // Clearing the handler wiped this mark too; without it libxml2 would treat the handler as the
    // older SAX1 kind.
    sax->initialized = XML_SAX2_MAGIC;
    xmlDocPtr doc = xmlCtxtReadFile(context, path.utf8_str(), nullptr, ParseOptions);
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return Since(start);
}

double BaselineClear(const wxString& path, wxWindow* parent)
{
    wxTreeCtrl* tree = NewBareTree(parent);
    xmlDocPtr doc = xmlReadFile(path.utf8_str(), nullptr, ParseOptions);
    BuildBareTree(tree, doc);
    xmlFreeDoc(doc);
    wxTheApp->Yield(true);
    auto start = Clock::now();
    tree->DeleteAllItems();
    wxTheApp->Yield(true);
    double seconds = Since(start);
    tree->Destroy();
    return seconds;
}

double BaselineSave(const std::vector<BaselineNode>& nodes, const wxString& target, bool gzip)
{
    auto start = Clock::now();
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(target.utf8_str(), gzip ? 1 : 0);
    xmlTextWriterSetIndent(writer, 0);
    xmlTextWriterStartDocument(writer, nullptr, "ISO-8859-1", nullptr);
    xmlTextWriterStartElement(writer, BAD_CAST "ARVr");
    int open = 0;
    for (const BaselineNode& node : nodes)
    {
        // Closes elements until the node's parent is the innermost one open. For depths 0, 1, 1, 0
        // it closes none, none, one, then two, and the loop after the nodes closes the last.
        for (; open > node.depth; --open)
            xmlTextWriterEndElement(writer);
        xmlTextWriterStartElement(writer, BAD_CAST node.element.c_str());
        // Attributes have to precede the text, since writing text ends the start tag.
        if (!node.label.empty())
            xmlTextWriterWriteAttribute(writer, BAD_CAST "name", BAD_CAST node.label.c_str());
        if (!node.note.empty())
            xmlTextWriterWriteString(writer, BAD_CAST node.note.c_str());
        ++open;
    }
    for (; open > 0; --open)
        xmlTextWriterEndElement(writer);
    xmlTextWriterEndElement(writer);
    xmlTextWriterEndDocument(writer);
    // Freeing the writer flushes its buffer and closes the file, so this must come before the
    // clock is read.
    xmlFreeTextWriter(writer);
    return Since(start);
}

namespace
{
template <typename Control> double ShowIn(Control* control, const wxString& text)
{
    // Handles events left from creating the control, so that they don't count towards showing the
    // text.
    wxTheApp->Yield(true);
    auto start = Clock::now();
    control->SetValue(text);
    control->Update();
    wxTheApp->Yield(true);
    FinishIdleWork(control);
    double seconds = Since(start);
    control->Destroy();
    return seconds;
}
} // namespace

void FinishIdleWork(wxWindow* window)
{
    for (;;)
    {
        // A new event for each round: a request for more stays set on the event, so reusing one
        // would never end the loop.
        wxIdleEvent idle;
        window->ProcessWindowEvent(idle);
        if (!idle.MoreRequested())
            return;
    }
}

double BaselineShowText(const wxString& text, wxWindow* parent)
{
    return ShowIn(new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 parent->GetClientSize(), wxTE_MULTILINE | wxTE_RICH),
                  text);
}

double BaselineShowStyledTextQuietly(const wxString& text, wxWindow* parent)
{
    auto* control =
        new wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize());
    // Both settings must precede ShowIn, which sets the text.
    control->SetModEventMask(0);
    control->SetUndoCollection(false);
    // Wrapped by word as the editor is, so that both measure the same layout.
    control->SetWrapMode(wxSTC_WRAP_WORD);
    return ShowIn(control, text);
}

double BaselineShowStyledText(const wxString& text, wxWindow* parent)
{
    auto* control =
        new wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize());
    control->SetWrapMode(wxSTC_WRAP_WORD);
    return ShowIn(control, text);
}

double BaselineMemmem(const std::vector<std::string_view>& texts, std::string_view word,
                      std::size_t& found)
{
    found = 0;
    const auto start = Clock::now();
    for (std::string_view text : texts)
    {
        const char* at = text.data();
        const char* end = text.data() + text.size();
        while (const void* hit =
                   memmem(at, static_cast<std::size_t>(end - at), word.data(), word.size()))
        {
            ++found;
            // Continues after the whole hit, so occurrences don't overlap: "aa" is counted once in
            // "aaa" and twice in "aaaa".
            at = static_cast<const char*>(hit) + word.size();
        }
    }
    return Since(start);
}

double BaselinePcre2(const std::vector<std::string_view>& texts, const std::vector<bool>& latin1,
                     const std::string& pattern, std::size_t& found)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Compiled twice because one pattern reads subjects as UTF-8 and the other takes each byte as
    // a character. UCP suits the latter to ISO-8859-1, whose codes equal the first 256 of Unicode.
    // Both are compiled before the clock starts.
    const auto compile = [&](std::uint32_t flags) {
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          flags | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        return code;
    };
    pcre2_code* utf8 = compile(PCRE2_UTF | PCRE2_MATCH_INVALID_UTF);
    pcre2_code* bytes = compile(0);
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    found = 0;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(texts[i].data());
        PCRE2_SIZE from = 0;
        // latin1 runs parallel to texts and needs an entry for each. NOTEMPTY refuses empty
        // matches, which would otherwise leave the search at the same offset.
        while (pcre2_jit_match(latin1[i] ? bytes : utf8, subject, texts[i].size(), from,
                               PCRE2_NOTEMPTY, data, nullptr) > 0)
        {
            ++found;
            from = pcre2_get_ovector_pointer(data)[1];
        }
    }
    const double seconds = Since(start);
    pcre2_match_data_free(data);
    pcre2_code_free(utf8);
    pcre2_code_free(bytes);
    return seconds;
}
