// Folding tag names once per tags file, and finding and ranking the names
// that hold a query.
#include "lsp/symbol_search.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "lsp/source_text.h"
#include "tagsfile/text_parts.h"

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

// The records of a part of the tags text, and the bytes of their names in
// the folded text, each name with its line end.
struct NameCount {
    size_t records = 0;
    size_t bytes = 0;
};

// The stop is looked at once per this many records.
constexpr size_t stop_check = 4096;

bool stopped(const std::atomic<bool>* stop, size_t record)
{
    return stop && record % stop_check == 0 && stop->load(std::memory_order_relaxed);
}

NameCount count_names(const TagsIndex& index, size_t from, size_t to, const std::atomic<bool>* stop)
{
    NameCount count;
    std::string_view name;
    for (RecordWalk walk(index, from, to); walk.next_name(name) != no_record; ++count.records) {
        if (stopped(stop, count.records)) return {};
        count.bytes += name.size() + 1;
    }
    return count;
}

// Folds the names of a part into the places the counts of the parts before
// it leave free, from first's record and byte on; at most as many as were
// counted.  What it filled in.
NameCount fold_part(const TagsIndex& index, size_t from, size_t to, FoldedNames& folded, NameCount first,
                    NameCount counted, const std::atomic<bool>* stop)
{
    char* text = folded.text.data();
    char* out = text + first.bytes;
    const char* end = out + counted.bytes;
    size_t record = 0;
    std::string_view name;
    for (RecordWalk walk(index, from, to); record < counted.records; ++record) {
        uint32_t offset = walk.next_name(name);
        if (offset == no_record || stopped(stop, record) || static_cast<size_t>(end - out) < name.size() + 1) break;
        folded.start[first.records + record] = static_cast<uint32_t>(out - text);
        folded.offset[first.records + record] = offset;
        for (char c : name) *out++ = fold_case(c);
        *out++ = name_end;
    }
    return {record, static_cast<size_t>(out - text) - first.bytes};
}

// Makes a string or vector hold size zeros, in the storage it has when that
// is large enough and not more than twice too large, else in new storage,
// the old one let go first.
template <class Storage>
void size_in_place(Storage& storage, size_t size)
{
    if (storage.capacity() < size || storage.capacity() / 2 > size) Storage().swap(storage);
    storage.clear();
    storage.resize(size);
}

}  // namespace

// The names are folded in parts at once, each part counted first and its
// names then folded into the places the counts before it leave free.
// Example: a first part of 2 names that take 10 bytes with their line ends
// and a second of 3 that take 12 fold into records 0-1 and bytes 0-9, and
// records 2-4 and bytes 10-21.  The text is allocated once, so that it
// never grows by copying: at a million names, a copy would hold it twice
// and more at once.
FoldedNames fold_names(const TagsIndex& index, size_t parts, const std::atomic<bool>* stop, FoldedNames room)
{
    FoldedNames folded = std::move(room);
    folded.cased = index.text;
    std::vector<size_t> bounds = line_part_bounds(index.text, index.body, std::max<size_t>(parts, 1));
    parts = bounds.size() - 1;
    std::vector<NameCount> counted(parts);
    walk_parts_at_once(parts, [&](size_t part) {
        counted[part] = count_names(index, bounds[part], bounds[part + 1], stop);
    });
    std::vector<NameCount> firsts(parts);
    NameCount all;
    for (size_t part = 0; part < parts; ++part) {
        firsts[part] = all;
        all.records += counted[part].records;
        all.bytes += counted[part].bytes;
    }
    size_in_place(folded.text, all.bytes);
    size_in_place(folded.start, all.records + 1);
    size_in_place(folded.offset, all.records);
    std::vector<NameCount> filled(parts);
    walk_parts_at_once(parts, [&](size_t part) {
        filled[part] = fold_part(index, bounds[part], bounds[part + 1], folded, firsts[part], counted[part], stop);
    });
    // Each part finds what it counted, unless the file was cut short while
    // mapped (its bytes turned to zeros, and it is to be read again) or the
    // stop came: the names then end where the first part that found fewer
    // stopped, which leaves no gap.
    NameCount kept;
    for (size_t part = 0; part < parts; ++part) {
        kept.records += filled[part].records;
        kept.bytes += filled[part].bytes;
        if (filled[part].records != counted[part].records) break;
    }
    folded.start[kept.records] = static_cast<uint32_t>(kept.bytes);
    folded.start.resize(kept.records + 1);
    folded.offset.resize(kept.records);
    folded.text.resize(kept.bytes);
    return folded;
}

size_t NameFolding::parts_of(const TagsIndex& index)
{
    return text_parts_for(index.text.size() - index.body);
}

void NameFolding::start(const TagsIndex& index, FoldedNames room)
{
    // The copy of the index shares the text, which nothing writes, and
    // makes no tables of its own: fold_names reads only the text.
    try {
        folding_ = std::async(std::launch::async, [index, stop = &stop_, room = std::move(room)]() mutable {
            return fold_names(index, parts_of(index), stop, std::move(room));
        });
    } catch (const std::system_error&) {
    }
}

FoldedNames NameFolding::give_up()
{
    stop_.store(true);
    FoldedNames made;
    try {
        if (folding_.valid()) names_ = folding_.get();
    } catch (const std::exception&) {
        // A folding that failed (out of memory) leaves nothing to reuse.
    }
    if (names_) made = std::move(*names_);
    names_.reset();
    return made;
}

const FoldedNames& NameFolding::names(const TagsIndex& index)
{
    if (!names_) names_ = folding_.valid() ? folding_.get() : fold_names(index, parts_of(index));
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
