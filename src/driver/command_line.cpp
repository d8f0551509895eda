// Words from the environment and the command line: options and file specs.
#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/console.h"
#include "platform/process_start.h"
#include "tagsfile/compare.h"

// Turns the words of the environment variable and of the command line into the spec list and the
// scan settings, and answers requests for the usage text or the version. The defaults must be in
// the list first; both sources then go through one word handler, the variable before the
// arguments, so arguments add to its specs. Specs are kept as bare pointers into the default
// table, the arguments or the list's own environment words, so all of these must outlive the scan.
const char* const default_specs[7] = {"*.prg", "*.c", "*.h", "*.cpp", "*.hpp", "*.asm", "*.bas"};

namespace {

constexpr const char* environment_variable = "BRAMBLEX";
constexpr const char* word_separators = " \t";

constexpr const char* usage_head =
    "Usage: bramblex [option ...] [file spec ...]\n"
    "Writes a record for every definition found in the files that match the\n"
    "file specs to the tags file \"tags\" in the current directory, and sorts it.\n"
    "\n"
    "In a file spec '*' matches any run of characters and '?' any one, in any\n"
    "letter case; a spec may name a directory, as in lib/*.c.  Without specs:\n"
    " ";
constexpr const char* usage_tail =
    "\n"
    "\n"
    "Options begin with '-' or '/' and may be written in any letter case:\n"
    "  -R         search each spec's directory and every directory below it,\n"
    "             except those whose names begin with '.' and links to them\n"
    "  -NOC       no C/C++ definitions (a second -NOC turns them on again)\n"
    "  -$         as the first argument: print the command line first\n"
    "  --help     print this text and do nothing else\n"
    "  --version  print the version and do nothing else\n"
    "\n"
    "The variable BRAMBLEX holds more words, taken before the arguments.\n"
    "\n"
    "Example: the xBase and C sources of the whole tree below this directory\n"
    "  bramblex -R '*.prg' '*.c'\n";

// Applies an option word given without its leading '-' or '/'.  NOC
// toggles; R only turns the walk of the tree on.
void handle_option(const char* word, ScanSettings& settings)
{
    // A word that matches neither option is dropped without a message, which is also how the
    // leading -$ passes through here.
    if (compare_nocase(word, "NOC") == 0) settings.c_parsing = !settings.c_parsing;
    else if (compare_nocase(word, "R") == 0) settings.whole_tree = true;
}

void handle_word(const char* word, SpecList& list, ScanSettings& settings)
{
    if (word[0] == '-' || word[0] == '/') {
        handle_option(word + 1, settings);
        return;
    }
    // Only the first spec named clears the defaults: with BRAMBLEX=*.c and the argument *.h, the
    // seven defaults give way to *.c, and *.h is then added.
    if (list.holds_defaults) {
        list.specs.clear();
        list.holds_defaults = false;
    }
    list.specs.push_back(word);
}

// The words are all split before any is handled, so that the list's
// pointers into them stay valid for the whole run.
void split_environment_words(const char* value, std::vector<std::string>& environment_words)
{
    // For " -R  *.c" one blank is skipped and "-R" taken, then two blanks and "*.c"; an empty
    // value or trailing blanks end the loop without an empty word.
    const char* p = value;
    for (;;) {
        p += strspn(p, word_separators);
        if (!*p) break;
        size_t len = strcspn(p, word_separators);
        environment_words.emplace_back(p, len);
        p += len;
    }
}

}  // namespace

InfoRequest information_asked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' && word[0] != '/') continue;
        // One leading character is already skipped, so "--help" and "/-help" both match; of
        // several requests the first argument wins.
        if (compare_nocase(word + 1, "-help") == 0) return InfoRequest::usage;
        if (compare_nocase(word + 1, "-version") == 0) return InfoRequest::version;
    }
    return InfoRequest::none;
}

void print_information(InfoRequest request)
{
    if (request == InfoRequest::version) {
        console_printf("%s", version_line);
        return;
    }
    console_printf("%s", usage_head);
    // The head ends in a space and each spec brings its own, which indents the list by two.
    for (const char* spec : default_specs) console_printf(" %s", spec);
    console_printf("%s", usage_tail);
}

void set_default_specs(SpecList& list)
{
    list.specs.assign(std::begin(default_specs), std::end(default_specs));
    list.holds_defaults = true;
}

void echo_command_line(int argc, char** argv)
{
    // A lone "-$" has nothing to echo.
    if (argc < 3 || strcmp(argv[1], "-$") != 0) return;
    console_printf("> BRAMBLEX");
    for (int i = 2; i < argc; ++i) console_printf(" %s", argv[i]);
    console_printf("\n\n");
}

void parse_command_line(int argc, char** argv, SpecList& list, ScanSettings& settings)
{
    list.environment_words.clear();
    if (const char* value = environment_value(environment_variable)) {
        console_printf("BRAMBLEX=%s\n", value);
        split_environment_words(value, list.environment_words);
        for (const std::string& word : list.environment_words) handle_word(word.c_str(), list, settings);
    }
    for (int i = 1; i < argc; ++i) handle_word(argv[i], list, settings);
    // Tested after both sources, since a NOC in each cancels out and prints nothing.
    if (!settings.c_parsing) console_printf("C/C++ Parsing Disabled\n");
}
