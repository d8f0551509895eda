// Finds the call open at the cursor, and the signatures of its name from
// the definition lines that the tags files point at.
#include "lsp/signature_help.h"

#include <algorithm>
#include <map>

#include "lsp/answer_parts.h"
#include "lsp/lookups.h"
#include "lsp/source_text.h"
#include "lsp/text_positions.h"

namespace {

// A bracket open before the cursor, with the commas met while it was the
// innermost one.
struct OpenBracket {
    char open;
    size_t at;
    size_t commas;
};

// The byte that continues a statement on the next line when it ends the
// code of a line; 0 where a line end never closes a call (C and C++).
struct LineRule {
    bool line_ends_statement;
    char continuation;
};

LineRule line_rule(Language language)
{
    switch (language) {
    case Language::xbase: return {true, ';'};
    case Language::basic: return {true, '_'};
    case Language::assembler: return {true, 0};
    case Language::c_family:
    case Language::other: break;
    }
    return {false, 0};
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_space(char c)
{
    return is_blank(c) || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void close_bracket(std::vector<OpenBracket>& open, char opener)
{
    // A "}" closes whatever a broken statement left open inside its block;
    // ")" and "]" close only their own kind.
    if (opener == '{') {
        while (!open.empty()) {
            char kind = open.back().open;
            open.pop_back();
            if (kind == '{') return;
        }
        return;
    }
    if (!open.empty() && open.back().open == opener) open.pop_back();
}

// One byte of code before the cursor.
void take_code_byte(std::vector<OpenBracket>& open, char& last_code, const LineRule& rule, const char* at,
                    size_t offset)
{
    char c = *at;
    switch (c) {
    case '(':
    case '[':
    case '{':
        // Nesting this deep is no code (a binary file, say): what was open
        // is forgotten rather than held without bound.
        if (open.size() == most_open_brackets) open.clear();
        open.push_back({c, offset, 0});
        break;
    case ')': close_bracket(open, '('); break;
    case ']': close_bracket(open, '['); break;
    case '}': close_bracket(open, '{'); break;
    case ',':
        if (!open.empty()) ++open.back().commas;
        break;
    case '\n':
    case '\r':
        if (rule.line_ends_statement && (rule.continuation == 0 || last_code != rule.continuation)) open.clear();
        break;
    default: break;
    }
    if (!is_space(c)) last_code = c;
}

// The name written before an opening parenthesis, blanks between allowed.
std::optional<ByteSpan> name_before(std::string_view text, size_t paren, Language language)
{
    size_t end = paren;
    while (end > 0 && is_blank(text[end - 1])) --end;
    std::optional<ByteSpan> word = word_around(text, end, language);
    if (!word || word->end != end) return std::nullopt;
    return word;
}

// Appends bytes of a definition to a label, a run of blanks and line ends
// made one blank.
void append_label_byte(std::string& label, char c)
{
    if (!is_space(c)) {
        label += c;
    } else if (!label.empty() && label.back() != ' ') {
        label += ' ';
    }
}

void add_parameter(Signature& signature, size_t start, size_t end)
{
    while (start < end && signature.label[start] == ' ') ++start;
    while (end > start && signature.label[end - 1] == ' ') --end;
    if (end > start) signature.parameters.push_back({start, end});
}

// The parameter list that opens at text[open] ("("), through its ")":
// appended to the signature's label, its parameters split at the commas
// outside nested brackets.  False when it does not close in time, or a
// ";" or "{" comes first.
bool read_parameter_list(std::string_view text, size_t open, Signature& signature)
{
    int depth = 0;
    size_t parameter_start = 0;
    size_t limit = std::min(text.size(), open + longest_parameter_list);
    for (size_t i = open; i < limit; ++i) {
        char c = text[i];
        if (c == ';' || c == '{' || c == '}') return false;
        append_label_byte(signature.label, c);
        size_t here = signature.label.size();
        if (c == '(' || c == '[') {
            if (++depth == 1) parameter_start = here;
        } else if (c == ')' || c == ']') {
            if (--depth == 0) {
                add_parameter(signature, parameter_start, here - 1);
                return true;
            }
        } else if (c == ',' && depth == 1) {
            add_parameter(signature, parameter_start, here - 1);
            parameter_start = here;
        }
    }
    return false;
}

json parameter_json(const Signature& signature, const ByteSpan& parameter, bool offsets)
{
    if (offsets)
        return {{"label",
                 {utf16_column(signature.label, parameter.start), utf16_column(signature.label, parameter.end)}}};
    std::string_view bytes = std::string_view(signature.label).substr(parameter.start, parameter.end - parameter.start);
    return {{"label", line_as_utf8(bytes)}};
}

json signature_json(const Signature& signature, bool offsets)
{
    json parameters = json::array();
    for (const ByteSpan& parameter : signature.parameters) parameters.push_back(parameter_json(signature, parameter, offsets));
    return {{"label", line_as_utf8(signature.label)}, {"parameters", parameters}};
}

// The signatures of a name from its definitions, each label once.
std::vector<Signature> signatures_of(Session& session, const std::vector<TagsFile*>& files, const std::string& name,
                                     const std::string& document)
{
    std::vector<RecordRef> refs = records_named(files, name, document);
    std::vector<Place> places = session.tags.places(refs, session.documents);
    std::map<std::string, std::string> texts;  // each source read once
    std::vector<Signature> found;
    for (size_t i = 0; i < refs.size(); ++i) {
        const std::string& path = TagsSet::source_path(refs[i]);
        auto [text, fresh] = texts.try_emplace(path);
        if (fresh) text->second = document_text(session, path);
        std::optional<size_t> start = offset_of_position(text->second, places[i].line, places[i].start);
        std::optional<size_t> end = offset_of_position(text->second, places[i].line, places[i].end);
        if (!start || !end) continue;
        std::optional<Signature> signature = signature_at(text->second, *start, *end);
        if (!signature) continue;
        bool known = std::any_of(found.begin(), found.end(),
                                 [&](const Signature& other) { return other.label == signature->label; });
        if (!known) found.push_back(std::move(*signature));
    }
    return found;
}

}  // namespace

std::vector<OpenCall> open_calls(std::string_view text, size_t cursor, Language language)
{
    std::string_view before = text.substr(0, std::min(cursor, text.size()));
    LineRule rule = line_rule(language);
    std::vector<OpenBracket> open;
    char last_code = 0;
    CodeSpans spans(before, language);
    while (std::optional<ByteSpan> span = spans.next())
        for (size_t i = span->start; i < span->end; ++i) take_code_byte(open, last_code, rule, before.data() + i, i);
    std::vector<OpenCall> calls;
    for (auto bracket = open.rbegin(); bracket != open.rend(); ++bracket) {
        if (bracket->open != '(') continue;
        if (std::optional<ByteSpan> name = name_before(before, bracket->at, language))
            calls.push_back({*name, bracket->commas});
    }
    return calls;
}

std::optional<Signature> signature_at(std::string_view text, size_t name_start, size_t name_end)
{
    size_t open = name_end;
    while (open < text.size() && is_space(text[open]) && open < name_end + longest_parameter_list) ++open;
    if (open >= text.size() || text[open] != '(') return std::nullopt;
    LineSpan line = line_around(text, name_start);
    size_t start = line.start;
    while (start < name_start && is_blank(text[start])) ++start;
    Signature signature;
    for (size_t i = start; i < open; ++i) append_label_byte(signature.label, text[i]);
    if (!read_parameter_list(text, open, signature)) return std::nullopt;
    if (signature.parameters.size() == 1) {
        const ByteSpan& only = signature.parameters.front();
        if (std::string_view(signature.label).substr(only.start, only.end - only.start) == "void")
            signature.parameters.clear();
    }
    return signature;
}

json on_signature_help(Session& session, const PositionParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    if (!path) return nullptr;
    std::string text = document_text(session, *path);
    std::optional<size_t> cursor = offset_of_position(text, params.position.line, params.position.character);
    if (!cursor) return nullptr;
    std::vector<OpenCall> calls = open_calls(text, *cursor, language_of(*path, session.search.languages));
    if (calls.size() > most_calls_looked_up) calls.resize(most_calls_looked_up);
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, path));
    for (const OpenCall& call : calls) {
        std::string name = text.substr(call.name.start, call.name.end - call.name.start);
        std::vector<Signature> signatures = signatures_of(session, files, name, *path);
        if (signatures.empty()) continue;
        // The first signature with room for the parameter the cursor is in.
        auto fits = std::find_if(signatures.begin(), signatures.end(),
                                 [&](const Signature& s) { return s.parameters.size() > call.commas; });
        json answer = json::array();
        for (const Signature& signature : signatures)
            answer.push_back(signature_json(signature, session.client.signature_label_offsets));
        return {{"signatures", answer},
                {"activeSignature", fits == signatures.end() ? 0 : fits - signatures.begin()},
                {"activeParameter", call.commas}};
    }
    return nullptr;
}
