// scan_spec: the files of one file spec, each opened, read line by line, closed.
// Each file is scanned on this thread, or ahead on the scan workers.
#include "scan/scanner.h"

#include <cerrno>
#include <cstring>

#include "driver/abort.h"
#include "driver/console.h"
#include "platform/dir_search.h"
#include "platform/text_file.h"
#include "scan/line_rules.h"
#include "scan/plain_lines.h"
#include "scan/scan_state.h"
#include "scan/scan_workers.h"
#include "tagsfile/record_writer.h"

namespace {

constexpr const char* progress_format = "Processing file %-60s\r";

// Each thread that scans has one CDetectorState, reset for every file; its
// pending storage is reused.
constinit thread_local CDetectorState detector_state;

// Takes the lines of the read buffer that no rule can act on, so that the
// full rules read only the next line that may matter.
void pass_plain_lines(FileScan& scan, TextFile& source)
{
    size_t len = 0;
    const char* text = text_buffered(source, len);
    if (len == 0) return;
    abort_if_interrupted();
    text_consume(source, skip_plain_lines(scan, text, len));
}

// The lines of an open source file, which it closes, then the file record
// when the file has no other.
int64_t scan_lines(const char* file_name, const char* bare_name, TextFile& source, ScanTally* tally = nullptr)
{
    FileScan scan;
    scan.file_name = file_name;
    scan.bare_name = bare_name;
    scan.detector = &detector_state;
    c_detector_reset(detector_state);
    source.mark_lines = true;

    bool at_line_start = true;
    for (;;) {
        if (at_line_start) pass_plain_lines(scan, source);
        size_t len = text_read_line(source, scan_buffers.line_buf, line_read_limit);
        if (len == 0) break;
        at_line_start = scan_buffers.line_buf[len - 1] == '\n';
        abort_if_interrupted();
        scan_line(scan, len, source.line_has_nul, source.line_marks);
    }
    if (tally) {
        tally->files += 1;
        tally->bytes += source.raw_offset;
    }
    // A read error ends the file like its end.
    text_close(source);
    c_detector_reset(detector_state);
    if (!scan.file_tagged) {
        emit_file_tag(file_name, bare_name);
        scan.tags_written += 1;
    }
    return scan.tags_written;
}

}  // namespace

void report_progress(const char* file_name)
{
    console_printf(progress_format, file_name);
}

int64_t scan_file(const char* file_name, const char* bare_name, ScanTally* tally)
{
    files_processed += 1;
    TextFile source;
    if (!text_open(source, file_name, OpenMode::read)) fatal_open(file_name, errno);
    TextFileCloser closer{source};
    report_progress(file_name);
    return scan_lines(file_name, bare_name, source, tally);
}

bool FilesWritten::holds(const FileIdentity& identity) const
{
    for (int i = 0; i < count; ++i)
        if (file[i] == identity) return true;
    return false;
}

int64_t scan_file_ahead(const char* file_name, const char* bare_name, const FilesWritten& written,
                        ScanTally* tally)
{
    TextFile source;
    if (!text_open(source, file_name, OpenMode::read_regular)) throw FileHandedBack{};
    TextFileCloser closer{source};
    FileIdentity identity;
    if (!text_identity(source, identity)) throw FileHandedBack{};
    if (written.holds(identity)) throw FileHandedBack{true};
    return scan_lines(file_name, bare_name, source, tally);
}

void free_scan_thread_state()
{
    free_scan_buffers();
    c_detector_free(detector_state);
    text_free_spare_buffers();
}

int64_t scan_matches(DirSearch& search)
{
    int64_t tags_written = 0;
    do {
        tags_written += scan_file(search.path.c_str(), search.bare_name);
    } while (dir_search_next(search));
    return tags_written;
}

void emit_file_tag(const char* file_name, const char* bare_name)
{
    int base_length = static_cast<int>(strcspn(bare_name, "."));
    emit_record(file_record_format, base_length, bare_name, file_name);
}

int64_t scan_spec(const char* spec)
{
    DirSearch search;
    if (!dir_search_first(search, spec)) {
        if (search.open_error) fatal_open(search.dir_part.empty() ? "." : search.dir_part.c_str(), search.open_error);
        return 0;
    }
    if (scan_worker_count > 0) return scan_matches_ahead(search);
    return scan_matches(search);
}
