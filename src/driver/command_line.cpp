// Words from the environment and the command line: options and file specs.
#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/console.h"
#include "tagsfile/compare.h"

const char* const default_specs[7] = {"*.prg", "*.c", "*.h", "*.cpp", "*.hpp", "*.asm", "*.bas"};

namespace {

constexpr const char* environment_variable = "BRAMBLEX";
constexpr const char* word_separators = " \t";

// Applies an option word given without its leading '-' or '/'.  NOC
// toggles; R only turns the walk of the tree on.
void handle_option(const char* word, ScanSettings& settings)
{
    if (compare_nocase(word, "NOC") == 0) settings.c_parsing = !settings.c_parsing;
    else if (compare_nocase(word, "R") == 0) settings.whole_tree = true;
}

void handle_word(const char* word, SpecList& list, ScanSettings& settings)
{
    if (word[0] == '-' || word[0] == '/') {
        handle_option(word + 1, settings);
        return;
    }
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

void set_default_specs(SpecList& list)
{
    list.specs.assign(std::begin(default_specs), std::end(default_specs));
    list.holds_defaults = true;
}

void echo_command_line(int argc, char** argv)
{
    if (argc < 3 || strcmp(argv[1], "-$") != 0) return;
    console_printf("> BRAMBLEX");
    for (int i = 2; i < argc; ++i) console_printf(" %s", argv[i]);
    console_printf("\n\n");
}

void parse_command_line(int argc, char** argv, SpecList& list, ScanSettings& settings)
{
    list.environment_words.clear();
    if (const char* value = getenv(environment_variable)) {
        console_printf("BRAMBLEX=%s\n", value);
        split_environment_words(value, list.environment_words);
        for (const std::string& word : list.environment_words) handle_word(word.c_str(), list, settings);
    }
    for (int i = 1; i < argc; ++i) handle_word(argv[i], list, settings);
    if (!settings.c_parsing) console_printf("C/C++ Parsing Disabled\n");
}
