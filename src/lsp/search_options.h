// The initialization options of the searches for names (references,
// highlights, signature help): more extensions mapped to a language, and
// the threads a reference search may take.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/word_rules.h"

struct SearchOptions {
    ExtensionLanguages languages;
    int threads = 0;  // the most threads of a reference search; 0 for every processor
};

// From initializationOptions: "extensions": {"EXT": "xbase" | "basic" |
// "assembler" | "c" | "cpp"}, the extension in any letter case, with or
// without its dot; "searchThreads": N, at least 1.  Entries of the wrong
// type or value are passed over, as unknown ones are.
SearchOptions search_options_of(const nlohmann::json& initialization_options);

// The most threads a search runs on, whatever the client asks.
constexpr int most_search_threads = 256;
