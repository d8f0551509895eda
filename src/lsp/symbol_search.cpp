// Folding tag names once per tags file, and finding and ranking the names
// that hold a query.
#include "lsp/symbol_search.h"

#include <algorithm>
#include <system_error>

#include "lsp/source_text.h"

namespace {

constexpr char name_end = '\n';

bool is_small_letter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool is_capital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// True when a part of the name begins at offset: the name's start, after
// "::" or '_', or a capital after a small letter ("Item" in "AddItem").
bool begins_part(std::string_view name, size_t offset)
{
    if (offset == 0) return true;
    char before = name[offset - 1];
    if (before == ':' || before == '_') return true;
    return is_capital(name[offset]) && is_small_letter(before);
}

MatchRank rank_of(std::string_view name, std::string_view folded, std::string_view query, size_t first)
{
    if (first == 0) return folded.size() == query.size() ? MatchRank::whole : MatchRank::prefix;
    for (size_t at = first; at != std::string_view::npos; at = folded.find(query, at + 1))
        if (begins_part(name, at)) return MatchRank::word_start;
    return MatchRank::inside;
}

}  // namespace

FoldedNames fold_names(const TagsIndex& index, const std::atomic<bool>* stop)
{
    FoldedNames folded;
    folded.cased = index.text;
    // The stop is looked at once per this many records.
    constexpr size_t stop_check = 4096;
    auto stopped = [&](size_t record) {
        return stop && record % stop_check == 0 && stop->load(std::memory_order_relaxed);
    };
    // Counted first and reserved whole, so that the text never grows by
    // copying: at a million names, a copy would hold it twice and more at
    // once.
    size_t records = 0;
    size_t name_bytes = 0;
    std::string_view name;
    for (RecordWalk walk(index); walk.next_name(name) != no_record; ++records) {
        if (stopped(records)) {
            records = name_bytes = 0;
            break;
        }
        name_bytes += name.size();
    }
    folded.text.resize(name_bytes + records);
    folded.start.resize(records + 1);
    folded.offset.resize(records);
    // The second walk finds the same names, unless the file was cut short
    // while mapped, when it finds fewer (its bytes turned to zeros): it is
    // held to what the first one counted either way.
    char* out = folded.text.data();
    const char* end = out + folded.text.size();
    size_t record = 0;
    for (RecordWalk walk(index); record < records; ++record) {
        uint32_t offset = walk.next_name(name);
        if (offset == no_record || stopped(record) || static_cast<size_t>(end - out) < name.size() + 1) break;
        folded.start[record] = static_cast<uint32_t>(out - folded.text.data());
        folded.offset[record] = offset;
        for (char c : name) *out++ = fold_case(c);
        *out++ = name_end;
    }
    folded.start[record] = static_cast<uint32_t>(out - folded.text.data());
    folded.start.resize(record + 1);
    folded.offset.resize(record);
    folded.text.resize(static_cast<size_t>(out - folded.text.data()));
    return folded;
}

void NameFolding::start(const TagsIndex& index)
{
    // The copy of the index shares the text, which nothing writes, and
    // makes no tables of its own: fold_names reads only the text.
    try {
        folding_ = std::async(std::launch::async, [index, stop = &stop_] { return fold_names(index, stop); });
    } catch (const std::system_error&) {
    }
}

const FoldedNames& NameFolding::names(const TagsIndex& index)
{
    if (!names_) names_ = folding_.valid() ? folding_.get() : fold_names(index);
    return *names_;
}

std::vector<SymbolMatch> match_symbols(const FoldedNames& folded, std::string_view query)
{
    std::vector<SymbolMatch> found;
    uint32_t records = static_cast<uint32_t>(folded.start.size() - 1);
    if (query.empty()) {
        found.reserve(records);
        for (uint32_t record = 0; record < records; ++record) found.push_back({MatchRank::whole, 0, record});
        return found;
    }
    // A query that holds no name character matches no name, and none can
    // match across the line end that follows each name.
    if (!std::all_of(query.begin(), query.end(), is_tag_name_char)) return found;
    std::string folded_query;
    for (char c : query) folded_query += fold_case(c);
    std::string_view all = folded.text;
    uint32_t record = 0;
    for (size_t at = find_bytes(all, folded_query, 0); at != std::string_view::npos;) {
        // The record whose name holds the hit: the hits come in order, so
        // the walk over the starts goes forward only.  It also stops at the
        // last record: without that bound the walk would only end because
        // a start beyond the hit exists, and Clang 14 at -O2 took that to
        // mean no hit is npos and dropped the loop's own test of it.
        while (record + 1 < records && folded.start[record + 1] <= at) ++record;
        size_t start = folded.start[record];
        size_t length = folded.start[record + 1] - start - 1;
        std::string_view cased = folded.cased.substr(folded.offset[record], length);
        MatchRank rank = rank_of(cased, all.substr(start, length), folded_query, at - start);
        found.push_back({rank, static_cast<uint32_t>(length), record});
        // On to the next name.
        at = find_bytes(all, folded_query, folded.start[record + 1]);
    }
    return found;
}
