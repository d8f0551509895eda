// Line rules: block comments, the first-token filters, keyword definitions,
// top-level code, assembler PROC lines, and the hand-off to the C/C++
// detector.
#include "scan/line_rules.h"

#include <array>
#include <cstring>

#include "scan/char_tests.h"
#include "scan/source_search.h"
#include "scan/tokenizer.h"
#include "scan/vocabulary.h"
#include "platform/letter_case.h"
#include "tagsfile/compare.h"
#include "tagsfile/record_writer.h"

namespace {

// Letters that begin a word of the lists, in either case: most tokens are
// told apart by their first letter alone.
constexpr std::array<bool, 256> make_word_initials()
{
    std::array<bool, 256> initials{};
    auto add = [&](const ListWord& word) {
        unsigned char c = static_cast<unsigned char>(word.text[0]);
        initials[c] = true;
        initials[fold_case(c)] = true;
    };
    for (const ListWord& word : definition_keywords) add(word);
    for (const ListWord& word : top_level_code_words) add(word);
    return initials;
}

constexpr std::array<bool, 256> word_initials = make_word_initials();

template <size_t N>
bool is_one_of(const Token& token, const ListWord (&words)[N])
{
    if (!token.present() || !word_initials[static_cast<unsigned char>(token.text[0])]) return false;
    for (const ListWord& word : words)
        if (word.len == token.len && equals_nocase(token.text, token.len, word.text)) return true;
    return false;
}

// A token as a NUL-terminated string for a record; tokens fit in a line.
struct TokenText {
    char text[1001];
    explicit TokenText(const Token& token)
    {
        memcpy(text, token.text, token.len);
        text[token.len] = '\0';
    }
};

// The first comment mark ("/*" or "*/") among len bytes at line.
char* find_mark(char* line, size_t len, const char (&mark)[3])
{
    return const_cast<char*>(find_byte_pair(line, len, mark[0], mark[1]));
}

// Blanks or cuts the block comments of the line and returns where the
// words of the line begin, or nullptr when the whole line is comment.
// len is updated when the line is cut.
char* strip_block_comment(FileScan& scan, char* line, size_t& len)
{
    if (scan.in_block_comment) {
        // The line is left as read, so the detector sees the comment's end.
        char* close = find_mark(line, len, comment_close);
        if (!close) return nullptr;
        scan.in_block_comment = false;
        return close + 2;
    }
    char* open = find_mark(line, len, comment_open);
    if (!open) return line;
    // The star of "/*" may also serve as the star of "*/": "/*/" is whole.
    char* close = find_mark(open + 1, len - static_cast<size_t>(open + 1 - line), comment_close);
    if (close) {
        memset(open, ' ', static_cast<size_t>(close - open) + 2);
    } else {
        *open = '\0';
        len = static_cast<size_t>(open - line);
        scan.in_block_comment = true;
    }
    return line;
}

// The token stands in a NUL-terminated line, so the byte after its first
// is readable.
bool is_comment_token(const Token& first)
{
    return is_comment_word(first.text);
}

void note_record(FileScan& scan)
{
    scan.tags_written += 1;
    scan.file_tagged = true;
}

// PROC, PROCEDURE, FUNC, FUNCTION or SUB and the name after it.
void keyword_rule(FileScan& scan, Tokenizer& words, const Token& keyword, bool is_static)
{
    Token name = next_token(words, name_delimiters);
    if (!name.present() || !is_identifier(name.text, name.len)) return;
    TokenText name_text(name);
    TokenText keyword_text(keyword);
    emit_record(scan.context.records, keyword_record_format, name_text.text, scan.file_name,
                is_static ? static_marker : "", keyword_text.text, name_text.text);
    note_record(scan);
    // Holds the C/C++ detector back for the rest of an xBase or BASIC file.
    scan.context.detector.brace_depth = 1;
}

void hand_to_detector(FileScan& scan, const char* line, size_t len)
{
    char* copy = scan.context.buffers.c_scan_buf;
    memcpy(copy, line, len + 1);
    int written = c_detector_scan_line(scan.context, scan.file_name, copy, len);
    if (written == 0) return;
    scan.tags_written += written;
    scan.file_tagged = true;
}

// False when the line cannot change the detector's state: it holds none of
// the characters the detector reacts to, or it lies inside a body with
// nothing pending and holds no brace.
bool detector_may_act(const CDetectorState& state, unsigned marks)
{
    if (!(marks & line_mark_detector)) return false;
    return state.brace_depth == 0 || state.pending || (marks & line_mark_brace);
}

// The next token when it is the assembler word PROC in any letter case, or
// no token: the rule needs no other word, so other words are not measured.
Token next_word_if_proc(const Tokenizer& words)
{
    const char* p = words.pos;
    constexpr size_t len = assembler_word.len;
    while (word_delimiters.is_delimiter[static_cast<unsigned char>(*p)]) ++p;
    for (size_t i = 0; i < len; ++i)
        if (p[i] == '\0') return Token{};
    if (!equals_nocase(p, len, assembler_word.text)) return Token{};
    if (p[len] != '\0' && !word_delimiters.is_delimiter[static_cast<unsigned char>(p[len])]) return Token{};
    return Token{p, len};
}

}  // namespace

void scan_line(FileScan& scan, size_t len, bool has_nul, unsigned marks)
{
    char* line = scan.context.buffers.line_buf;
    if (has_nul) len = strnlen(line, len);  // a NUL byte ends the line's text
    if (len > 0 && line[len - 1] == '\n') line[--len] = '\0';
    if (len == 0) return;

    // Comment marks, and the characters the detector reacts to, are looked
    // for only in lines that hold them (the reader marks them as it finds
    // the line's end).  Blanking or cutting a comment only takes characters
    // away, so a line without them stays without them.
    char* words_start = line;
    if (scan.in_block_comment || (marks & line_mark_slash)) {
        words_start = strip_block_comment(scan, line, len);
        if (!words_start) return;
    }

    Tokenizer words{words_start, line + scan_buffer_size};
    Token first = next_token(words, word_delimiters);
    if (!first.present() || is_comment_token(first)) return;

    bool is_static = fold_case(first.text[0]) == fold_case(static_prefix.text[0]) &&
                     prefix_equals_nocase(first.text, first.len, static_prefix.text);
    Token current = is_static ? next_token(words, word_delimiters) : first;

    if (is_one_of(current, definition_keywords)) {
        keyword_rule(scan, words, current, is_static);
        return;
    }
    if (!scan.file_tagged && is_one_of(current, top_level_code_words)) {
        emit_file_record(scan);
        note_record(scan);
    }
    Token after = next_word_if_proc(words);
    if (after.present()) {
        if (current.present() && is_identifier(current.text, current.len)) {
            TokenText name_text(current);
            TokenText proc_text(after);
            emit_record(scan.context.records, assembler_record_format, name_text.text, scan.file_name, name_text.text,
                        proc_text.text);
            note_record(scan);
        }
        return;
    }
    if (scan.context.settings.c_parsing && detector_may_act(scan.context.detector, marks))
        hand_to_detector(scan, line, len);
}

void emit_file_record(FileScan& scan)
{
    int base_length = static_cast<int>(strcspn(scan.bare_name, "."));
    emit_record(scan.context.records, file_record_format, base_length, scan.bare_name, scan.file_name);
}
