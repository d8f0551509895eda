// Words from the environment and the command line: options and file specs.
#include "driver/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/console.h"
#include "scan/scan_state.h"
#include "tagsfile/compare.h"

const char* const default_specs[7] = {"*.prg", "*.c", "*.h", "*.cpp", "*.hpp", "*.asm", "*.bas"};

namespace {

constexpr const char* environment_variable = "BRAMBLEX";
constexpr const char* word_separators = " \t";

bool using_defaults = true;

// The words of the variable; they stay valid for the whole run.
std::vector<std::string> environment_words;

void handle_word(const char* word, SpecList& list)
{
    if (word[0] == '-' || word[0] == '/') {
        handle_option(word + 1);
        return;
    }
    if (using_defaults) {
        list.specs.clear();
        using_defaults = false;
    }
    list.specs.push_back(word);
}

void split_environment_words(const char* value)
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
}

void echo_command_line(int argc, char** argv)
{
    if (argc < 3 || strcmp(argv[1], "-$") != 0) return;
    console_printf("> BRAMBLEX");
    for (int i = 2; i < argc; ++i) console_printf(" %s", argv[i]);
    console_printf("\n\n");
}

void handle_option(const char* word)
{
    if (compare_nocase(word, "NOC") == 0) c_parsing_enabled = !c_parsing_enabled;
}

void parse_command_line(int argc, char** argv, SpecList& list)
{
    using_defaults = true;
    environment_words.clear();
    if (const char* value = getenv(environment_variable)) {
        console_printf("BRAMBLEX=%s\n", value);
        split_environment_words(value);
        for (const std::string& word : environment_words) handle_word(word.c_str(), list);
    }
    for (int i = 1; i < argc; ++i) handle_word(argv[i], list);
    if (!c_parsing_enabled) console_printf("C/C++ Parsing Disabled\n");
}
