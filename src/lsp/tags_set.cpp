// Reading tags files on demand and finding the lines of their records.
#include "lsp/tags_set.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "lsp/pattern_search.h"
#include "lsp/uri.h"
#include "platform/path_names.h"

std::string normal_path(std::string_view path)
{
    std::string generic = generic_path(path);
    size_t root = path_root_length(generic);
    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(generic).substr(root);
    bool ends_in_folder = false;  // the last part a folder: "a/", "a/.", "a/.."
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        ends_in_folder = part.empty() || part == "." || part == ".." || slash != std::string_view::npos;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
        else if (part != ".." || root == 0) parts.push_back(part);  // nothing is above the root
    }
    std::string normal = generic.substr(0, root);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) normal += '/';
        normal += parts[i];
    }
    if (parts.empty()) return normal.empty() ? "." : normal;
    if (ends_in_folder) normal += '/';
    return normal;
}

std::string parent_folder(std::string_view path)
{
    size_t root = path_root_length(path);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, std::max(slash, root)));
}

namespace {

FileStamp stamp_of_mapping(const MappedFile& mapping)
{
    const MappedFileStamp& mapped = mapping.stamp();
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<dev_t>(mapped.device);
    stamp.inode = static_cast<ino_t>(mapped.inode);
    stamp.size = static_cast<off_t>(mapped.size);
    stamp.modified_ns = mapped.modified_ns;
    return stamp;
}

}  // namespace

// A tags file is mapped, not read: a lookup reads only the pages its
// binary search touches, and a reading again after a change costs the
// same as the first.
TagsFile& TagsSet::current(const std::string& path)
{
    std::unique_ptr<TagsFile>& slot = files_[path];
    FileStamp now = stamp_of(path);
    bool cut_short = slot && slot->mapping && slot->mapping->cut_short();
    if (slot && !slot->stale && !cut_short && slot->stamp == now) return *slot;
    // The old reading goes before the new one is made, so that the two
    // are never held at once; the storage of its folded names is kept for
    // the new ones, which are about as many.
    FoldedNames room = slot ? slot->folding.give_up() : FoldedNames{};
    slot.reset();
    auto file = std::make_unique<TagsFile>();
    file->path = path;
    file->directory = parent_folder(path);
    file->stamp = now;
    if (now.exists) file->mapping = MappedFile::open(path, largest_tags_file);
    if (file->mapping) {
        file->stamp = stamp_of_mapping(*file->mapping);
        file->index = index_tags_text(file->mapping, file->mapping->bytes());
    } else {
        file->index = read_tags_text(std::string{});
    }
    file->generation = ++last_generation_;
    file->folding.start(file->index, std::move(room));
    slot = std::move(file);
    return *slot;
}

void TagsSet::mark_changed(const std::string& path)
{
    auto found = files_.find(path);
    if (found != files_.end() && found->second) found->second->stale = true;
}

void TagsSet::forget_unless(const std::function<bool(const std::string& path)>& keep)
{
    std::erase_if(files_, [&](const auto& entry) { return !keep(entry.first); });
}

TagsRecord RecordRef::get() const
{
    TagsRecord record;
    record_at(tags->index, this->record, record);
    return record;
}

const FoldedNames& folded_names_of(TagsFile& file)
{
    return file.folding.names(file.index);
}

std::vector<RecordRef> records_of_source(TagsFile& file, const std::string& path)
{
    if (!file.by_file_name) {
        file.by_file_name.emplace();
        TagsRecord record;
        for (RecordWalk walk(file.index);;) {
            uint32_t offset = walk.next(record);
            if (offset == no_record) break;
            (*file.by_file_name)[record.file].push_back(offset);
        }
    }
    // Many records share a file name; each name is resolved once.
    std::vector<RecordRef> refs;
    for (const auto& [name, offsets] : *file.by_file_name) {
        if (offsets.empty() || TagsSet::source_path({&file, offsets.front()}) != path) continue;
        for (uint32_t offset : offsets) refs.push_back({&file, offset});
    }
    std::sort(refs.begin(), refs.end(), [](const RecordRef& a, const RecordRef& b) { return a.record < b.record; });
    return refs;
}

void drop_repeated(std::vector<RecordRef>& refs)
{
    std::set<std::tuple<std::string, std::string_view, std::string_view, uint32_t>> seen;
    auto repeated = [&](const RecordRef& ref) {
        TagsRecord record = ref.get();
        return !seen.emplace(TagsSet::source_path(ref), record.name, record.pattern, record.line).second;
    };
    refs.erase(std::remove_if(refs.begin(), refs.end(), repeated), refs.end());
}

const SourceFile& TagsSet::source(const RecordRef& ref)
{
    std::string_view file = ref.get().file;
    auto [known, fresh] = ref.tags->sources.try_emplace(file);
    if (fresh) {
        bool absolute = path_root_length(generic_path(file)) > 0;
        known->second.path = normal_path(absolute ? std::string(file) : ref.tags->directory + "/" + std::string(file));
        known->second.uri = file_uri_of_path(known->second.path);
    }
    return known->second;
}

Place place_in(const TagsRecord& record, std::string_view text)
{
    FoundLine found = find_record_line_in_text(record, text);
    NameSpan span = find_name_on_line(record.name, found.text);
    Place place;
    place.line = static_cast<uint32_t>(found.number);
    place.start = static_cast<uint32_t>(utf16_column(found.text, span.offset));
    place.end = static_cast<uint32_t>(utf16_column(found.text, span.offset + span.length));
    return place;
}

std::vector<Place> TagsSet::places(const std::vector<RecordRef>& refs, const OpenDocuments& open)
{
    std::vector<Place> out(refs.size());
    // The records by source file, so that each file is read once and let
    // go before the next.
    std::map<std::string, std::vector<size_t>> by_file;
    for (size_t i = 0; i < refs.size(); ++i) by_file[source_path(refs[i])].push_back(i);
    auto cached = [&](size_t i) -> const TagsFile::Resolved* {
        auto found = refs[i].tags->resolved.find(refs[i].record);
        return found == refs[i].tags->resolved.end() ? nullptr : &found->second;
    };
    for (const auto& [path, numbers] : by_file) {
        auto open_document = open.find(path);
        if (open_document != open.end()) {
            for (size_t i : numbers) out[i] = place_in(DecodedRecord(refs[i].get(), decoding_).record, open_document->second);
            continue;
        }
        // A file whose records were all found before is only looked up;
        // any other is read, its stamp taken as it is opened.
        bool all_known = std::all_of(numbers.begin(), numbers.end(), [&](size_t i) { return cached(i) != nullptr; });
        FileStamp stamp = all_known ? stamp_of(path) : FileStamp{};
        std::optional<std::string> text;
        for (size_t i : numbers) {
            const TagsFile::Resolved* known = cached(i);
            if (known && stamp.exists && known->source == stamp) {
                out[i] = known->place;
                continue;
            }
            if (!text) {
                text = read_small_file(path, largest_source_file, &stamp).value_or(std::string{});
                decoding_.make_utf8(*text);
            }
            out[i] = place_in(DecodedRecord(refs[i].get(), decoding_).record, *text);
            if (stamp.exists) refs[i].tags->resolved[refs[i].record] = {stamp, out[i]};
        }
    }
    return out;
}
