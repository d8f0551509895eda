// Fuzz target: arbitrary bytes as one source file through the scanner and
// the C/C++ detector.  The first byte chooses the C/C++ switch (bit 0), the
// file's name (bits 1 and 2) and whether probe lines follow the input (bit
// 3); the rest is the file.  Every record in "tags" must have the shape of
// one of the four record kinds, and the scan must write the same records
// with plain lines passed over and without: for the input, and for the
// input followed by probe lines whose records show the state the input
// leaves.  Each stretch of lines the skipper takes must also be one that
// the full rules take in step, without a record and into the skipper's
// state.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/interrupt.h"
#include "platform/text_file.h"
#include "scan/char_tests.h"
#include "scan/scan_context.h"
#include "scan/scanner.h"
#include "skipper_checks.h"
#include "tagsfile/record_writer.h"

namespace {

struct SourceName {
    const char* file;
    const char* base;  // the tag of its file record
};

constexpr SourceName source_names[] = {
    {"SRC.C", "SRC"}, {"main.prg", "main"}, {"NOEXT", "NOEXT"}, {"a.b.c", "a"}};

constexpr const char* definition_keywords[] = {"PROC", "PROCEDURE", "FUNC", "FUNCTION", "SUB"};
const std::string pattern_link = "[ \\t]@";
constexpr size_t longest_pattern = 999;  // one line read

struct Record {
    std::string tag;
    std::string file;
    std::string pattern;
};

// The scan's settings for the input, and the state kept from one input to
// the next, as the main thread keeps it from one file to the next.
ScanSettings settings;
ScanThreadState* scan_state = nullptr;

void set_up_once()
{
    static bool done = false;
    if (done) return;
    done = true;
    enter_scratch_directory();
    scan_state = new ScanThreadState;
    // Every buffer, whatever the C/C++ switch of an input.
    if (!allocate_scan_buffers(scan_state->buffers, true)) invariant_failed("no scan buffers", "");
    // A fatal error, which no input may cause here, then ends in the abort
    // path's exit(), and the fuzzer reports the exit as a crash.
    install_interrupt_handler();
}

bool equals_ascii_nocase(const std::string& text, const char* word)
{
    if (text.size() != strlen(word)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char a = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 0x20) : text[i];
        char b = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 0x20) : word[i];
        if (a != b) return false;
    }
    return true;
}

Record split_record(const std::string& line)
{
    size_t first = line.find('\t');
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) invariant_failed("a record has fewer than two TABs", line);
    return Record{line.substr(0, first), line.substr(first + 1, second - first - 1),
                  line.substr(second + 1)};
}

// (s) or nothing, the keyword as written, [ \t]@ and the tag.
bool is_keyword_pattern(const Record& r)
{
    std::string p = r.pattern.compare(0, 3, "(s)") == 0 ? r.pattern.substr(3) : r.pattern;
    size_t link = p.find(pattern_link);
    if (link == std::string::npos || p.substr(link + pattern_link.size()) != r.tag) return false;
    std::string keyword = p.substr(0, link);
    for (const char* word : definition_keywords)
        if (equals_ascii_nocase(keyword, word)) return true;
    return false;
}

// The tag, [ \t]@ and PROC as written.
bool is_assembler_pattern(const Record& r)
{
    std::string head = r.tag + pattern_link;
    return r.pattern.compare(0, head.size(), head) == 0 &&
           equals_ascii_nocase(r.pattern.substr(head.size()), "PROC");
}

// The defining line with "*[]{}" masked and blanks, tabs and '?' trimmed
// from its end; the tag stands in it right before a '(', not preceded by an
// identifier character.
void check_c_record(const Record& r, const std::string& line)
{
    if (!settings.c_parsing) invariant_failed("a C/C++ record with C/C++ parsing off", line);
    if (r.pattern.find_first_of(std::string("\r\n*[]{}\0", 8)) != std::string::npos)
        invariant_failed("a C/C++ pattern holds CR, LF, NUL or one of *[]{}", line);
    if (r.pattern.size() > longest_pattern) invariant_failed("a C/C++ pattern longer than a line read", line);
    char last = r.pattern.back();
    if (last == ' ' || last == '\t' || last == '?') invariant_failed("a C/C++ pattern is not trimmed", line);
    std::string call = r.tag + "(";
    bool found = false;
    for (size_t at = r.pattern.find(call); at != std::string::npos && !found; at = r.pattern.find(call, at + 1))
        found = at == 0 || !is_ident_char(r.pattern[at - 1]);
    if (!found) invariant_failed("a C/C++ pattern does not hold its name before '('", line);
}

void check_records(const std::string& stored, int64_t returned, const SourceName& name)
{
    if (stored.find('\0') != std::string::npos) invariant_failed("the tags file holds a NUL byte", stored);
    std::vector<std::string> lines = stored_lines(stored);
    if (returned != static_cast<int64_t>(lines.size()))
        invariant_failed("scan_spec's count differs from the records written", stored);
    if (lines.empty()) invariant_failed("a file gave no record at all", stored);
    int file_records = 0;
    for (const std::string& line : lines) {
        Record r = split_record(line);
        if (r.file != name.file) invariant_failed("a record names another file", line);
        if (r.pattern.empty()) {
            if (r.tag != name.base) invariant_failed("a file record's tag is not the base name", line);
            if (++file_records > 1) invariant_failed("two file records for one file", stored);
            continue;
        }
        if (r.tag.empty() || !is_identifier(r.tag.data(), r.tag.size()))
            invariant_failed("a record's tag is not an identifier", line);
        if (r.pattern.find('[') != std::string::npos) {
            if (!is_keyword_pattern(r) && !is_assembler_pattern(r))
                invariant_failed("a pattern with '[' is neither a keyword nor an assembler pattern", line);
            continue;
        }
        check_c_record(r, line);
    }
}

// Scans the file into a new "tags" and checks the console; returns what
// scan_spec returned.
int64_t scan_once(const SourceName& name)
{
    console_capture_begin();
    TagsFileWriter tags;
    if (!text_open(tags.file, "tags", OpenMode::create_update)) invariant_failed("cannot create tags", "");
    int64_t returned = scan_spec(name.file, settings, *scan_state, tags).records;
    if (!text_close(tags.file)) invariant_failed("cannot close tags", "");
    char progress[128];
    snprintf(progress, sizeof progress, "Processing file %-60s\r", name.file);
    std::string console = console_capture_end();
    if (console != progress) invariant_failed("the console shows more than the progress line", console);
    return returned;
}

// What records alone may hide of the plain-line skipper: a stretch of
// lines after which it leaves another state than the full rules, and, when
// asked for, the state the file ends in, which probe lines after the input
// show (they take two more scans, so only some inputs have them).
void check_skipper_state(const SourceName& name, const uint8_t* text, size_t len, bool probed_too)
{
    std::string apart = first_stretch_apart(name.file, settings.c_parsing);
    if (!apart.empty()) invariant_failed("the full rules leave another state than the plain-line skipper", apart);
    if (!probed_too) return;
    std::string probed(reinterpret_cast<const char*>(text), len);
    write_whole_file(name.file, probed + "\n" + probe_lines(0));
    settings.skip_plain_lines = true;
    scan_once(name);
    std::string tags = read_whole_file("tags");
    settings.skip_plain_lines = false;
    scan_once(name);
    std::string full_tags = read_whole_file("tags");
    if (full_tags != tags)
        invariant_failed("the probe lines after the input differ with plain lines passed over",
                         tags + "\n----\n" + full_tags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_up_once();
    uint8_t flags = size > 0 ? data[0] : 0;
    const SourceName& name = source_names[(flags >> 1) & 3];
    write_whole_file(name.file, size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);

    settings.c_parsing = (flags & 1) == 0;
    settings.skip_plain_lines = plain_line_skipping_supported();
    bool skipping = settings.skip_plain_lines;
    int64_t returned = scan_once(name);
    std::string tags = read_whole_file("tags");
    check_records(tags, returned, name);
    if (skipping) {
        // Passing over plain lines must not change a record.
        settings.skip_plain_lines = false;
        int64_t full_returned = scan_once(name);
        std::string full_tags = read_whole_file("tags");
        if (full_tags != tags || full_returned != returned)
            invariant_failed("the scan differs with plain lines passed over", tags + "\n----\n" + full_tags);
        check_skipper_state(name, size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0, (flags & 8) != 0);
    }
    unlink(name.file);
    return 0;
}
