// Reading the options of the searches for names.
#include "lsp/search_options.h"

#include <algorithm>

#include "platform/letter_case.h"

namespace {

// Reads the search settings from the client's JSON, keeping the default where a value is absent or
// unfit. search_options_of checks the outer object, then has extension_languages build the map,
// where a bad entry is dropped alone.
ExtensionLanguages extension_languages(const nlohmann::json& options)
{
    ExtensionLanguages mapped;
    auto extensions = options.find("extensions");
    if (extensions == options.end() || !extensions->is_object()) return mapped;
    for (const auto& [extension, name] : extensions->items()) {
        std::optional<Language> language = name.is_string() ? language_named(name.get<std::string>()) : std::nullopt;
        // ".PRG" loses its dot before folding, while a lone "." stays as it is. Keys that become
        // equal overwrite each other, the last one read winning.
        std::string key = extension.size() > 1 && extension.front() == '.' ? extension.substr(1) : extension;
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return fold_case(c); });
        if (language && !key.empty()) mapped[key] = *language;
    }
    return mapped;
}

}  // namespace

SearchOptions search_options_of(const nlohmann::json& initialization_options)
{
    SearchOptions options;
    if (!initialization_options.is_object()) return options;
    options.languages = extension_languages(initialization_options);
    auto threads = initialization_options.find("searchThreads");
    // Compared as 64 bits before narrowing to int: 100000 becomes 256, while 0 leaves the default.
    if (threads != initialization_options.end() && threads->is_number_integer() && threads->get<int64_t>() >= 1)
        options.threads = static_cast<int>(std::min<int64_t>(threads->get<int64_t>(), most_search_threads));
    return options;
}
