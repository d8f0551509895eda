// Names offered for completion, one item a name.
#include "lsp/completion.h"

#include <algorithm>
#include <unordered_map>

#include "lsp/answer_parts.h"
#include "lsp/lookups.h"

namespace {

struct Offer {
    TagsRecord first;  // gives the label and the kind
    std::vector<std::string> files;
};

// The names of the tags files that begin with prefix, each once, in the
// order they are first found; at most most_completions + 1, so that the
// caller can tell that there are more.
std::vector<Offer> offers_for(const std::vector<TagsFile*>& files, const std::string& prefix,
                              const TextDecoding& decoding)
{
    std::vector<Offer> offers;
    std::unordered_map<std::string_view, size_t> by_name;
    for (TagsFile* file : files) {
        // A name defined in many files takes many records: ask for more
        // until enough names come or the records run out.
        size_t taken = 0;
        for (size_t limit = most_completions + 1;; limit *= 4) {
            std::vector<uint32_t> found = find_tags_with_prefix(file->index, prefix, limit);
            for (; taken < found.size() && offers.size() <= most_completions; ++taken) {
                TagsRecord record = RecordRef{file, found[taken]}.get();
                auto [at, fresh] = by_name.try_emplace(record.name, offers.size());
                if (fresh) offers.push_back({record, {}});
                std::string shown = shown_file(record, decoding);
                std::vector<std::string>& names = offers[at->second].files;
                if (std::find(names.begin(), names.end(), shown) == names.end()) names.push_back(std::move(shown));
            }
            if (found.size() < limit || offers.size() > most_completions) break;
        }
        if (offers.size() > most_completions) break;
    }
    return offers;
}

std::string detail_of(const std::vector<std::string>& files)
{
    std::string detail;
    for (size_t i = 0; i < files.size() && i < most_detail_files; ++i) detail += (i ? ", " : "") + files[i];
    if (files.size() > most_detail_files) detail += " and " + std::to_string(files.size() - most_detail_files) + " more";
    return detail;
}

// The range the chosen name replaces: the word under the cursor, its part
// after the cursor too, so that "Stack::pu|sh" becomes one name and not
// "Stack::Stack::push".
json replaced_range(const std::string& text, const PositionParams& params, const std::optional<Word>& before)
{
    uint32_t start = before ? before->start : params.position.character;
    uint32_t end = before ? before->end : params.position.character;
    std::optional<Word> whole = word_at(text, params.position, false);
    if (whole && before && whole->start == before->start) end = std::max(end, whole->end);
    return range_json(params.position.line, start, end);
}

}  // namespace

json on_completion(Session& session, const PositionParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    json items = json::array();
    if (!path) return {{"isIncomplete", false}, {"items", items}};
    std::string text = document_text(session, *path);
    std::optional<Word> before = word_at(text, params.position, true);
    std::string prefix = before ? before->text : std::string{};
    json range = replaced_range(text, params, before);
    const TextDecoding& decoding = session.tags.decoding();
    std::vector<Offer> offers = offers_for(current_tags(session, tags_paths_for(session, path)), prefix, decoding);
    bool incomplete = offers.size() > most_completions;
    if (incomplete) offers.resize(most_completions);
    for (const Offer& offer : offers) {
        std::string name = shown_name(offer.first, decoding);
        items.push_back({{"label", name},
                         {"kind", completion_kind(offer.first)},
                         {"detail", detail_of(offer.files)},
                         {"textEdit", {{"range", range}, {"newText", name}}}});
    }
    return {{"isIncomplete", incomplete}, {"items", items}};
}
