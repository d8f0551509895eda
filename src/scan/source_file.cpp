// A source file opened, read line by line through the plain-line skipper
// and the line rules, and closed, with its file record when it has no other.
#include "scan/source_file.h"

#include <cerrno>

#include "control/abort.h"
#include "control/console.h"
#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "scan/line_rules.h"
#include "scan/plain_lines.h"
#include "scan/source_search.h"

namespace {

constexpr const char* progress_format = "Processing file %-60s\r";

// The skipper reads the reader's buffered text in place, past its end.
static_assert(text_read_padding >= skipper_read_past_end,
              "the reader's padding holds every byte the plain-line skipper reads past the text");

// Takes the lines of the read buffer that no rule can act on, so that the
// full rules read only the next line that may matter.
void pass_plain_lines(FileScan& scan, TextFile& source)
{
    size_t len = 0;
    const char* text = text_buffered(source, len);
    if (len == 0) return;
    scan.context.safe_point();
    text_consume(source, skip_plain_lines(scan, text, len));
}

// One line read, with the line_mark bits of what it holds in marks.
size_t read_marked_line(TextFile& source, char* buf, unsigned& marks)
{
    marks = 0;
    return text_read_line_searching(source, buf, line_read_limit, [&marks](const char* start, size_t len) {
        return find_line_special_marking(start, len, marks);
    });
}

// The lines of an open source file, which it closes, then the file record
// when the file has no other.
int64_t scan_lines(ScanContext& context, const char* file_name, const char* bare_name, TextFile& source,
                   ScanTally* tally)
{
    FileScan scan{context, file_name, bare_name};
    c_detector_reset(context.detector);
    char* line_buf = context.buffers.line_buf;

    bool at_line_start = true;
    for (;;) {
        if (at_line_start) pass_plain_lines(scan, source);
        unsigned marks;
        size_t len = read_marked_line(source, line_buf, marks);
        if (len == 0) break;
        at_line_start = line_buf[len - 1] == '\n';
        context.safe_point();
        scan_line(scan, len, source.line_has_nul(), marks);
    }
    // A failed read is no end of the file: the records after it would be
    // lost while the run reports success.  A scan ahead hands the file back
    // and the main thread meets the failure in its turn.
    if (int error = source.read_error()) {
        if (context.scans_ahead()) throw FileHandedBack{};
        fatal_read(file_name, error);
    }
    if (tally) {
        tally->files += 1;
        tally->bytes += source.file_offset();
    }
    text_close(source);
    c_detector_reset(context.detector);
    if (!scan.file_tagged) {
        emit_file_record(scan);
        scan.tags_written += 1;
    }
    return scan.tags_written;
}

}  // namespace

void report_progress(const char* file_name)
{
    console_printf(progress_format, file_name);
}

ScanCounts scan_file(ScanContext& context, const char* file_name, const char* bare_name, ScanTally* tally)
{
    ScanCounts counts;
    TextFile source;
    // Listed as a regular file, it may be something else by now (a FIFO
    // whose open would wait for a writer): it is then passed over, as the
    // listing passes over anything but regular files.
    if (!text_open(source, file_name, OpenMode::read_regular)) {
        if (errno == not_a_regular_file) return counts;
        fatal_open(file_name, errno);
    }
    counts.files_opened = 1;
    TextFileCloser closer{source};
    report_progress(file_name);
    counts.records = scan_lines(context, file_name, bare_name, source, tally);
    return counts;
}

ScanCounts scan_matches(ScanContext& context, DirSearch& search)
{
    ScanCounts counts;
    do {
        counts += scan_file(context, search.path.c_str(), search.bare_name);
    } while (dir_search_next(search));
    return counts;
}

bool FilesWritten::holds(const FileIdentity& identity) const
{
    for (int i = 0; i < count; ++i)
        if (file[i] == identity) return true;
    return false;
}

bool find_files_written(const TextFile& tags, FilesWritten& written)
{
    if (!text_identity(tags, written.file[written.count])) return false;
    written.count += 1;
    for (int fd : {1, 2}) {
        FileIdentity identity;
        if (descriptor_file_identity(fd, identity) && !written.holds(identity)) written.file[written.count++] = identity;
    }
    return true;
}

int64_t scan_file_ahead(ScanContext& context, const char* file_name, const char* bare_name,
                        const FilesWritten& written, ScanTally* tally)
{
    TextFile source;
    if (!text_open(source, file_name, OpenMode::read_regular)) throw FileHandedBack{};
    TextFileCloser closer{source};
    FileIdentity identity;
    if (!text_identity(source, identity)) throw FileHandedBack{};
    if (written.holds(identity)) throw FileHandedBack{true};
    return scan_lines(context, file_name, bare_name, source, tally);
}
