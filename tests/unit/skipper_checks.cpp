// The plain-line skipper held against the full line rules, stretch by
// stretch, and lines whose records show a scan's state.
#include "skipper_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/text_file.h"
#include "scan/line_rules.h"
#include "scan/plain_lines.h"
#include "scan/scan_context.h"
#include "scan/source_search.h"

namespace {

// Collects the records handed to it.
struct CollectedRecords final : RecordSink {
    std::string records;
    static void take_record(RecordSink& sink, const char* record, size_t len);
    static constexpr Operations operations = {
        [](RecordSink&) {},
        take_record,
        [](RecordSink&, int) { std::abort(); },
    };
    CollectedRecords() : RecordSink(operations) {}
};

void CollectedRecords::take_record(RecordSink& sink, const char* record, size_t len)
{
    static_cast<CollectedRecords&>(sink).records.append(record, len);
}

// What a stretch of lines may change of a file's scan.
struct ScanState {
    bool in_comment = false;
    bool tagged = false;
    int16_t depth = 0;
    bool pending = false;
    size_t record_bytes = 0;

    bool operator==(const ScanState&) const = default;
};

std::string described(const ScanState& s)
{
    char text[128];
    snprintf(text, sizeof text, "{comment %d, tagged %d, depth %d, pending %d, record bytes %zu}", s.in_comment,
             s.tagged, s.depth, s.pending, s.record_bytes);
    return text;
}

ScanState state_of(const FileScan& scan, const CollectedRecords& records)
{
    return ScanState{scan.in_block_comment, scan.file_tagged, scan.context.detector.brace_depth,
                     scan.context.detector.pending, records.records.size()};
}

// The file offset of the next byte the reader takes.
int64_t read_offset(TextFile& source)
{
    const text_file_detail::StreamState& s = text_file_detail::state_of(source);
    return s.raw_offset - static_cast<int64_t>(s.read_end - s.read_pos);
}

// One line read as the scanner reads it, through the full rules; 0 at the
// end of the text.
size_t read_and_scan_line(FileScan& scan, TextFile& source)
{
    unsigned marks = 0;
    size_t len = text_read_line_searching(source, scan.context.buffers.line_buf, line_read_limit,
                                          [&marks](const char* start, size_t n) {
                                              return find_line_special_marking(start, n, marks);
                                          });
    if (len > 0) scan_line(scan, len, source.line_has_nul(), marks);
    return len;
}

// Lets the skipper walk the text buffered at a line start from the scan's
// state, in a copy of it, then reads the lines it took with the full rules:
// "" when they end where the skipper's lines end, in its state, having
// written nothing; what differs otherwise.
std::string take_in_step(FileScan& scan, TextFile& source, const CollectedRecords& records)
{
    size_t len = 0;
    const char* text = text_buffered(source, len);
    if (len == 0) return "";
    CDetectorState skipper_detector = scan.context.detector;
    ScanContext skipper_context{scan.context.settings, scan.context.buffers, skipper_detector, scan.context.records};
    FileScan skipper{skipper_context, scan.file_name, scan.bare_name, scan.file_tagged, scan.in_block_comment};
    ScanState start = state_of(scan, records);
    int64_t from = read_offset(source);
    size_t taken = skip_plain_lines(skipper, text, len);
    std::string lines(text, taken);
    int64_t to = from + static_cast<int64_t>(taken);
    while (read_offset(source) < to)
        if (read_and_scan_line(scan, source) == 0) break;
    ScanState skipped = state_of(skipper, records);
    skipped.record_bytes = start.record_bytes;
    ScanState full = state_of(scan, records);
    if (read_offset(source) == to && full == skipped) return "";
    return "lines \"" + lines + "\" taken at offset " + std::to_string(from) + " from " + described(start) +
           ": the skipper leaves " + described(skipped) + ", the full rules " + described(full) + " at offset " +
           std::to_string(read_offset(source));
}

}  // namespace

std::string probe_lines(int id)
{
    // "*/ cN PROC" is an assembler line when it closes a block comment, and
    // otherwise one whose first word is a comment word.  The '{' after a
    // pending name writes it, the '}' undoes the brace and ';' discards what
    // is still pending at any depth.  Then a ladder of definitions, each a
    // level lower than the one before it, and one of definitions each a
    // level higher: the one that stands at depth 0 is written.
    std::string n = std::to_string(id);
    std::string lines = "*/ c" + n + " PROC\n{\n}\n;\n";
    for (int i = 0; i < probe_ladder_steps; ++i)
        lines += "int d" + n + "_" + std::to_string(i) + "(void)\n{\n}\n}\n";
    for (int i = 0; i < 2 * probe_ladder_steps; ++i)
        lines += "{\nint u" + n + "_" + std::to_string(i) + "(void)\n{\n}\n";
    for (int i = 0; i < probe_ladder_steps; ++i) lines += "}\n";
    return lines;
}

std::string first_stretch_apart(const char* path, bool c_parsing)
{
    ScanSettings settings;
    settings.c_parsing = c_parsing;
    settings.skip_plain_lines = true;
    ScanBuffers buffers;
    CDetectorState detector;
    CollectedRecords records;
    ScanContext context{settings, buffers, detector, records};
    FileScan scan{context, "S.C", "S.C"};
    TextFile source;
    std::string fault;
    if (!allocate_scan_buffers(buffers, true) || !text_open(source, path, OpenMode::read)) {
        fault = "cannot set up the scan";
    } else {
        bool at_line_start = true;
        for (;;) {
            if (at_line_start && !(fault = take_in_step(scan, source, records)).empty()) break;
            size_t len = read_and_scan_line(scan, source);
            if (len == 0) break;
            at_line_start = buffers.line_buf[len - 1] == '\n';
        }
        text_close(source);
    }
    c_detector_free(detector);
    free_scan_buffers(buffers);
    return fault;
}
