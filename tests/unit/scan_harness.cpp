// The scanner run in a temporary directory, with "tags" as its output.
#include "scan_harness.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "files.h"
#include "scan/scanner.h"
#include "tagsfile/record_writer.h"

// Scans a set of source files in a temporary directory and compares the outcome with what a test
// case expects. The working directory is switched first, so the relative names of the sources, the
// specs and "tags" all resolve there. Every spec then shares one scan state and one open tags
// file, and their counts are summed. A failed setup is reported as a test failure and yields a
// result with no records.
ScanResult run_scan(const std::vector<SourceFile>& files, const std::vector<std::string>& specs,
                    const ScanSettings& settings)
{
    ScanResult result;
    ScanThreadState state;
    // With C/C++ parsing on every buffer exists, whatever the settings.
    if (!allocate_scan_buffers(state.buffers, true)) {
        ADD_FAILURE() << "no scan buffers";
        return result;
    }
    TempDir dir;
    if (dir.path.empty()) {
        ADD_FAILURE() << "no temporary directory";
        return result;
    }
    // The early returns above come before the directory change, so only the path from here on has
    // to restore it.
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    for (const SourceFile& file : files) {
        std::filesystem::path path(file.name);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        // A link may be made before its target exists, which lets a source link to "tags" although
        // that is created further down.
        if (file.link_to.empty()) write_file(file.name, file.text);
        else std::filesystem::create_symlink(file.link_to, file.name);
    }

    TagsFileWriter tags;
    if (text_open(tags.file, "tags", OpenMode::create_update)) {
        ScanCounts counts;
        for (const std::string& spec : specs) counts += scan_spec(spec.c_str(), settings, state, tags);
        // Closed before it is read back, so that output still buffered is in the file.
        EXPECT_TRUE(text_close(tags.file));
        result.tags = read_file("tags").value_or("(tags missing)");
        result.records = counts.records;
        result.files_opened = counts.files_opened;
        result.files_scanned_ahead = counts.files_scanned_ahead;
    } else {
        ADD_FAILURE() << "cannot create tags";
    }
    std::filesystem::current_path(saved);
    return result;
}

ScanResult run_scan(const std::vector<SourceFile>& files, const std::vector<std::string>& specs,
                    bool c_parsing)
{
    ScanSettings settings;
    settings.c_parsing = c_parsing;
    return run_scan(files, specs, settings);
}

// An empty list gives an empty string, which matches a tags file without records.
std::string stored_records(const std::vector<std::string>& records)
{
    std::string stored;
    for (const std::string& record : records) stored += record + "\r\n";
    return stored;
}

void expect_scan(const ScanCase& c)
{
    std::vector<std::string> specs = c.specs;
    if (specs.empty())
        for (const SourceFile& file : c.files) specs.push_back(file.name);
    ScanResult result = run_scan(c.files, specs, c.c_parsing);
    EXPECT_EQ(result.tags, stored_records(c.records));
    EXPECT_EQ(result.records, static_cast<int64_t>(c.records.size()));
    // A case that lists its own specs may open a file twice or not at all, and then sets the count
    // itself.
    int64_t files_opened = c.files_opened < 0 ? static_cast<int64_t>(c.files.size()) : c.files_opened;
    EXPECT_EQ(result.files_opened, files_opened);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScanCase.
void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}
