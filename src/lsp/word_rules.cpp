// Languages by extension, names as each language spells them, and the
// comments and strings that a search for a name passes over.
#include "lsp/word_rules.h"

#include <algorithm>

#include "lsp/source_text.h"
#include "platform/letter_case.h"

namespace {

// A word (an extension, or a language's name in the options) and the
// language it stands for.
struct LanguageWord {
    const char* word;
    Language language;
};

constexpr LanguageWord built_in_extensions[] = {
    {"prg", Language::xbase},     {"ch", Language::xbase},      {"ppo", Language::xbase},
    {"fmt", Language::xbase},     {"bas", Language::basic},     {"bi", Language::basic},
    {"bm", Language::basic},      {"asm", Language::assembler}, {"inc", Language::assembler},
    {"mac", Language::assembler}, {"c", Language::c_family},    {"h", Language::c_family},
    {"cc", Language::c_family},   {"cpp", Language::c_family},  {"cxx", Language::c_family},
    {"c++", Language::c_family},  {"hh", Language::c_family},   {"hpp", Language::c_family},
    {"hxx", Language::c_family},  {"h++", Language::c_family},  {"inl", Language::c_family},
};

constexpr LanguageWord language_names[] = {
    {"xbase", Language::xbase}, {"basic", Language::basic},  {"assembler", Language::assembler},
    {"c", Language::c_family},  {"cpp", Language::c_family}, {"c++", Language::c_family},
};

// What marks a comment or a string in one language.
struct CommentRules {
    // Each starts a comment that runs to the line end.
    std::array<std::string_view, 2> line_comments;
    bool block_comments;        // "/*" to "*/", over line ends
    char statement_comment;     // a comment line when first on it: xBase's '*'
    bool rem_statements;        // BASIC's REM, first on a line or after ':'
    std::string_view quotes;    // each opens a string that ends at the same quote or the line end
    bool backslash_escapes;     // a backslash in a string takes the next byte with it
    std::string_view name_extras;   // bytes beyond letters, digits and '_' that stand in names
    std::string_view name_suffixes; // bytes that may end a name, one of them
};

constexpr CommentRules rules_of[] = {
    /* xbase */ {{"//", "&&"}, true, '*', false, "\"'", false, "", ""},
    /* basic */ {{"'", ""}, false, 0, true, "\"", false, "", "$%&!#"},
    /* assembler */ {{";", ""}, false, 0, false, "\"'", false, "@$?", ""},
    /* c_family */ {{"//", ""}, true, 0, false, "\"'", true, "", ""},
    /* other */ {{"", ""}, false, 0, false, "", false, "", ""},
};

const CommentRules& rules(Language language)
{
    return rules_of[static_cast<size_t>(language)];
}

// The bytes at which code may stop: the first bytes of the comment and
// string markers, and the line ends (where a statement starts again).
using ByteSet = std::array<bool, 256>;

ByteSet stop_bytes_of(Language language)
{
    ByteSet stops{};
    const CommentRules& r = rules(language);
    for (std::string_view marker : r.line_comments)
        if (!marker.empty()) stops[static_cast<unsigned char>(marker[0])] = true;
    if (r.block_comments) stops['/'] = true;
    for (char quote : r.quotes) stops[static_cast<unsigned char>(quote)] = true;
    if (r.rem_statements) stops[':'] = true;
    stops['\n'] = true;
    stops['\r'] = true;
    return stops;
}

const ByteSet& stop_bytes(Language language)
{
    static const std::array<ByteSet, std::size(rules_of)> all = [] {
        std::array<ByteSet, std::size(rules_of)> sets{};
        for (size_t i = 0; i < sets.size(); ++i) sets[i] = stop_bytes_of(static_cast<Language>(i));
        return sets;
    }();
    return all[static_cast<size_t>(language)];
}

bool is_line_end(char c)
{
    return c == '\n' || c == '\r';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_name_suffix(Language language, char c)
{
    std::string_view suffixes = rules(language).name_suffixes;
    return c != 0 && suffixes.find(c) != std::string_view::npos;
}

bool starts_with_at(std::string_view text, size_t at, std::string_view part)
{
    return !part.empty() && text.compare(at, part.size(), part) == 0;
}

// True when text holds the small letters of word at offset at, in any
// letter case.
bool starts_with_nocase_at(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (fold_case(text[at + i]) != word[i]) return false;
    return true;
}

std::string folded(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = fold_case(c);
    return out;
}

}  // namespace

Language language_of(std::string_view path, const ExtensionLanguages& mapped)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return Language::other;
    std::string extension = folded(path.substr(dot + 1));
    auto chosen = mapped.find(extension);
    if (chosen != mapped.end()) return chosen->second;
    for (const LanguageWord& row : built_in_extensions)
        if (extension == row.word) return row.language;
    return Language::other;
}

std::optional<Language> language_named(std::string_view name)
{
    std::string wanted = folded(name);
    for (const LanguageWord& row : language_names)
        if (wanted == row.word) return row.language;
    return std::nullopt;
}

bool ignores_letter_case(Language language)
{
    return language == Language::xbase || language == Language::basic || language == Language::assembler;
}

bool is_word_byte(Language language, unsigned char c)
{
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (fold_case(c) >= 'a' && fold_case(c) <= 'z')) return true;
    std::string_view extras = rules(language).name_extras;
    return c != 0 && extras.find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<ByteSpan> word_around(std::string_view text, size_t offset, Language language)
{
    offset = std::min(offset, text.size());
    auto is_word = [&](size_t i) { return is_word_byte(language, static_cast<unsigned char>(text[i])); };
    size_t start = offset;
    // A cursor right after a BASIC name's suffix is on that name.
    if (start > 0 && is_name_suffix(language, text[start - 1]) && start > 1 && is_word(start - 2)) --start;
    while (start > 0 && is_word(start - 1)) --start;
    size_t end = std::max(start, offset);
    if (end > start && is_name_suffix(language, text[end - 1])) {
        // The suffix was taken from before the cursor: the name ends there.
    } else {
        while (end < text.size() && is_word(end)) ++end;
        if (end > start && end < text.size() && is_name_suffix(language, text[end])) ++end;
    }
    if (end == start) return std::nullopt;
    return ByteSpan{start, end};
}

bool is_whole_word(std::string_view text, size_t start, size_t length, Language language)
{
    if (start > 0 && is_word_byte(language, static_cast<unsigned char>(text[start - 1]))) return false;
    size_t end = start + length;
    if (end >= text.size()) return true;
    if (is_word_byte(language, static_cast<unsigned char>(text[end]))) return false;
    bool name_has_suffix = length > 0 && is_name_suffix(language, text[end - 1]);
    return name_has_suffix || !is_name_suffix(language, text[end]);
}

CodeSpans::CodeSpans(std::string_view text, Language language) : text_(text), language_(language) {}

// At the start of a statement: blanks (and BASIC's line numbers) are code
// that cannot start a comment; then a statement comment marker or REM
// makes the rest of the line a comment.
void CodeSpans::skip_statement_start()
{
    const CommentRules& r = rules(language_);
    while (at_ < text_.size() && (is_blank(text_[at_]) || (r.rem_statements && text_[at_] >= '0' && text_[at_] <= '9')))
        ++at_;
    at_statement_start_ = false;
}

// The end of the code that starts at at_: the offset of the next comment
// or string, or of the text's end.  Leaves at_ there.
size_t CodeSpans::code_end()
{
    const CommentRules& r = rules(language_);
    const ByteSet& stops = stop_bytes(language_);
    for (;;) {
        if (at_statement_start_) {
            skip_statement_start();
            if (at_ >= text_.size()) return at_;
            char c = text_[at_];
            if (r.statement_comment != 0 && c == r.statement_comment) return at_;
            if (r.rem_statements && starts_with_nocase_at(text_, at_, "rem") && is_whole_word(text_, at_, 3, language_))
                return at_;
        }
        while (at_ < text_.size() && !stops[static_cast<unsigned char>(text_[at_])]) ++at_;
        if (at_ >= text_.size()) return at_;
        char c = text_[at_];
        if (is_line_end(c) || (r.rem_statements && c == ':')) {
            ++at_;
            at_statement_start_ = true;
            continue;
        }
        for (std::string_view marker : r.line_comments)
            if (starts_with_at(text_, at_, marker)) return at_;
        if (r.block_comments && starts_with_at(text_, at_, "/*")) return at_;
        if (r.quotes.find(c) != std::string_view::npos) return at_;
        ++at_;
    }
}

// Steps over the comment or string that starts at at_.  A line comment or
// a string ends before its line end, which then starts a statement.
void CodeSpans::skip_comment_or_string()
{
    const CommentRules& r = rules(language_);
    auto to_line_end = [&] {
        while (at_ < text_.size() && !is_line_end(text_[at_])) ++at_;
    };
    char c = text_[at_];
    if (r.block_comments && starts_with_at(text_, at_, "/*")) {
        at_ += 2;
        in_block_comment_ = true;
        return;
    }
    if (r.quotes.find(c) == std::string_view::npos) {
        to_line_end();  // a line comment, a statement comment or REM
        return;
    }
    for (++at_; at_ < text_.size() && !is_line_end(text_[at_]); ++at_) {
        if (r.backslash_escapes && text_[at_] == '\\' && at_ + 1 < text_.size() && !is_line_end(text_[at_ + 1])) {
            ++at_;
        } else if (text_[at_] == c) {
            ++at_;
            return;
        }
    }
}

std::optional<ByteSpan> CodeSpans::next()
{
    if (in_block_comment_) {
        size_t close = find_bytes(text_, "*/", at_);
        at_ = close == std::string_view::npos ? text_.size() : close + 2;
        in_block_comment_ = false;
    }
    if (at_ >= text_.size()) return std::nullopt;
    size_t start = at_;
    size_t end = code_end();
    if (end < text_.size()) skip_comment_or_string();
    return ByteSpan{start, end};
}

std::vector<size_t> find_word(std::string_view text, std::string_view name, Language language,
                              std::string& fold_buffer)
{
    std::vector<size_t> found;
    if (name.empty() || name.size() > text.size()) return found;
    std::string_view haystack = text;
    std::string needle(name);
    if (ignores_letter_case(language)) {
        fold_buffer.resize(text.size());
        std::transform(text.begin(), text.end(), fold_buffer.begin(), [](char c) { return fold_case(c); });
        haystack = fold_buffer;
        needle = folded(name);
    }
    CodeSpans spans(text, language);
    std::optional<ByteSpan> span = spans.next();
    for (size_t at = find_bytes(haystack, needle); at != std::string_view::npos && span;
         at = find_bytes(haystack, needle, at + 1)) {
        if (!is_whole_word(text, at, name.size(), language)) continue;
        while (span && span->end < at + name.size()) span = spans.next();
        if (span && span->start <= at) found.push_back(at);
    }
    return found;
}
