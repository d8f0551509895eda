// Fuzz target: arbitrary words as the command line and the variable
// BRAMBLEX.  Bit 0 of the first byte says whether the variable is defined;
// the rest is split at NUL bytes into the variable's value (when defined)
// and the arguments.  The list of file specs, the C/C++ switch and the console
// output must be what a simple model of the settings gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "fuzz_support.h"
#include "scan/scan_context.h"

namespace {

constexpr size_t most_arguments = 256;

struct Settings {
    std::vector<std::string> specs;
    bool c_parsing = true;
    std::string console;
};

bool is_noc(const std::string& word)
{
    if (word.size() != 3) return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; };
    return upper(word[0]) == 'N' && upper(word[1]) == 'O' && upper(word[2]) == 'C';
}

void model_word(const std::string& word, Settings& s, bool& using_defaults)
{
    if (!word.empty() && (word[0] == '-' || word[0] == '/')) {
        if (is_noc(word.substr(1))) s.c_parsing = !s.c_parsing;
        return;
    }
    if (using_defaults) s.specs.clear();
    using_defaults = false;
    s.specs.push_back(word);
}

Settings model(const std::string* variable, const std::vector<std::string>& args)
{
    Settings s;
    s.specs.assign(std::begin(default_specs), std::end(default_specs));
    bool using_defaults = true;
    if (args.size() >= 2 && args[0] == "-$") {
        s.console += "> BRAMBLEX";
        for (size_t i = 1; i < args.size(); ++i) s.console += " " + args[i];
        s.console += "\n\n";
    }
    if (variable) {
        s.console += "BRAMBLEX=" + *variable + "\n";
        std::string word;
        for (char c : *variable + " ") {
            if (c != ' ' && c != '\t') {
                word += c;
            } else if (!word.empty()) {
                model_word(word, s, using_defaults);
                word.clear();
            }
        }
    }
    for (const std::string& arg : args) model_word(arg, s, using_defaults);
    if (!s.c_parsing) s.console += "C/C++ Parsing Disabled\n";
    return s;
}

std::string describe(const Settings& s)
{
    std::string text = std::string("c_parsing ") + (s.c_parsing ? "on" : "off") + "\nspecs:\n";
    for (const std::string& spec : s.specs) text += "[" + spec + "]\n";
    return text + "console:\n" + s.console;
}

// setenv keeps every value it was ever given, so memory would grow with
// every input; each entry is made here instead, handed over with putenv,
// and released once the next one has taken its place.
void set_variable(const std::string& value)
{
    static char* entry = nullptr;
    std::string text = "BRAMBLEX=" + value;
    char* made = static_cast<char*>(malloc(text.size() + 1));
    memcpy(made, text.c_str(), text.size() + 1);
    putenv(made);
    free(entry);
    entry = made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool scratch = false;
    if (!scratch) {
        enter_scratch_directory();
        scratch = true;
    }
    bool defined = size > 0 && (data[0] & 1);
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            fields.push_back(field);
            field.clear();
        } else {
            field += static_cast<char>(data[i]);
        }
    }
    fields.push_back(field);
    std::string variable;
    if (defined) {
        variable = fields.front();
        fields.erase(fields.begin());
        set_variable(variable);
    } else {
        unsetenv("BRAMBLEX");
    }
    if (fields.size() > most_arguments) fields.resize(most_arguments);
    if (size <= 1) fields.clear();  // no argument at all

    std::vector<char*> argv;
    char program[] = "bramblex";
    argv.push_back(program);
    for (std::string& arg : fields) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;

    Settings want = model(defined ? &variable : nullptr, fields);
    SpecList list;
    set_default_specs(list);
    ScanSettings settings;
    console_capture_begin();
    echo_command_line(argc, argv.data());
    parse_command_line(argc, argv.data(), list, settings);
    Settings got;
    got.console = console_capture_end();
    got.c_parsing = settings.c_parsing;
    for (const char* spec : list.specs) got.specs.push_back(spec);

    if (got.specs != want.specs || got.c_parsing != want.c_parsing || got.console != want.console)
        invariant_failed("the settings differ from the model",
                         "got:\n" + describe(got) + "\nwanted:\n" + describe(want));
    return 0;
}
