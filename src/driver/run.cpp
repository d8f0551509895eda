// The run driver: settings, the tags file opened for appending or created,
// every file spec scanned, then the sort and the summary.
#include "driver/run.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "control/abort.h"
#include "control/console.h"
#include "driver/abort_cleanup.h"
#include "driver/command_line.h"
#include "driver/run_lock.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/text_buffer_pool.h"
#include "platform/text_file.h"
#include "scan/scan_workers.h"
#include "scan/scanner.h"
#include "tagsfile/tags_place.h"
#include "tagsfile/file_names.h"
#include "tagsfile/record_writer.h"
#include "tagsfile/sort.h"

bool (*handler_install_hook)() = nullptr;

namespace {

// Printed after version_line.
constexpr const char* banner_purpose = "Tags file builder for xBase, BASIC, assembler and C/C++ sources\n";
constexpr const char* append_question = "Add to existing TAGS file? ";
constexpr const char* creating_message = "Creating TAGS file\n";
constexpr const char* summary_format =
    "\n%" PRId64 " File%sProcessed, %" PRId64 " New Tags Generated in %" PRId64 ".%02" PRId64 " Seconds";
constexpr const char* nothing_format = "\nNo Files Processed, %s";
constexpr const char* not_generated = "TAGS file not generated";
constexpr const char* unchanged = "Existing TAGS file unchanged";
constexpr const char* console_in_tags_message = "\nStandard output is the TAGS file\n";

// What the driver owns for the whole run.
struct RunState {
    SpecList spec_list;
    ScanSettings settings;
    ScanThreadState scan_state;  // the main thread's buffers and detector state
    TagsFileWriter tags;
    ScanCounts scanned;
    int64_t line_count = 0;
    bool new_file = true;
    ProgramStart started;  // for the summary's elapsed time
};

// Standard output that is the tags file (or the file a linked "tags" leads
// to, by any name): the console text would be sorted among the records and
// the records written over it.
bool console_is_tags_file()
{
    FileIdentity console;
    FileIdentity tags;
    return descriptor_file_identity(fileno(stdout), console) &&
           name_file_identity(find_tags_place().target.c_str(), tags) && console == tags;
}

// Says so where it can be seen, before anything is written, and leaves the
// file as the redirection left it.
int refuse_console_in_tags_file()
{
    fputs(console_in_tags_message, stderr);
    fputs(abort_kept_message, stderr);
    return 1;
}

bool install_handler()
{
    if (handler_install_hook && !handler_install_hook()) return false;
    return install_interrupt_handler();
}

// A run that cannot make its temporary file cannot sort, and would lose
// the records of the "tags" it truncated or appended to: it stops before
// it touches "tags", and leaves it as it was.
void refuse_run_without_temp_file()
{
    int error = temp_file_trial();
    if (!error) return;
    leave_tags_on_abort();
    fatal_open(temp_file_name, error);
}

bool user_wants_to_append(const SpecList& list)
{
    if (!file_exists(tags_file_name) || list.specs.front()[0] == '*') return false;
    console_printf("%s", append_question);
    int key;
    while ((key = read_key_no_echo()) == key_interrupted) abort_if_interrupted();
    abort_if_interrupted();
    console_printf("\n");
    return key == 'y' || key == 'Y';
}

// "tags" that is, or leads to, no regular file (a directory, a device, a
// FIFO) holds no records a run wrote: the run stops, and leaves it as it is.
[[noreturn]] void fail_to_open_tags(int error)
{
    if (error == EISDIR || error == not_a_regular_file) leave_tags_on_abort();
    if (error == not_a_regular_file) fatal_not_regular(tags_file_name);
    fatal_open(tags_file_name, error);
}

// Counts the lines of the existing file and positions after its text, where
// a Ctrl-Z or the end of the file ends it.
void open_for_append(RunState& run)
{
    TextFile& tags = run.tags.file;
    give_tags_a_file_of_its_own(true);
    if (!text_open(tags, tags_file_name, OpenMode::update)) fail_to_open_tags(errno);
    TextLineCount lines;
    while (text_count_lines(tags, lines)) abort_if_interrupted();
    abort_if_interrupted();
    run.line_count = lines.ended;
    if (lines.last_open) {
        run.line_count += 1;
        run.tags.supply_line_end_before_first_record();
    }
    // Appending after a failed read would cut off the lines not counted.
    if (tags.read_error()) fatal_read(tags_file_name, tags.read_error());
    bool cut_after = tags.ended_at_ctrl_z();
    if (!text_seek_for_append(tags, tags.text_end_offset(), cut_after)) fatal_open(tags_file_name, errno);
    run.new_file = false;
}

void open_for_create(RunState& run)
{
    console_printf("%s", creating_message);
    give_tags_a_file_of_its_own(false);
    if (!text_open(run.tags.file, tags_file_name, OpenMode::create_update)) fail_to_open_tags(errno);
}

void print_summary(const RunState& run)
{
    int64_t elapsed = clock_hundredths(run.started);
    int64_t files = run.scanned.files_opened;
    console_printf(summary_format, files, files == 1 ? " " : "s ", run.scanned.records, elapsed / 100,
                   elapsed % 100);
}

void finish_without_records(RunState& run)
{
    console_printf(nothing_format, run.new_file ? not_generated : unchanged);
    text_close(run.tags.file);
    // Through a link "tags", the file it leads to; the link stays.
    if (run.new_file) remove_file(run_tags_place().target.c_str());
}

int run_once(RunState& run, int argc, char** argv, int scan_workers)
{
    // --help and --version: nothing else is printed, scanned or opened.
    if (InfoRequest request = information_asked(argc, argv); request != InfoRequest::none) {
        print_information(request);
        // A text that did not reach its reader is a failure, not a success.
        if (fflush(stdout) != 0 || ferror(stdout)) {
            fputs("Error writing standard output\n", stderr);
            return 1;
        }
        return 0;
    }
    if (console_is_tags_file()) return refuse_console_in_tags_file();
    run.settings.workers = scan_workers;
    set_default_specs(run.spec_list);
    echo_command_line(argc, argv);
    console_printf("%s%s", version_line, banner_purpose);
    parse_command_line(argc, argv, run.spec_list, run.settings);

    if (!install_handler()) return 1;
    delete_tags_on_abort();
    if (!allocate_scan_buffers(run.scan_state.buffers, run.settings.c_parsing)) fatal_memory();
    // Before "tags" is looked at: a run that waits decides between
    // appending and creating only once the other run has finished with it.
    lock_tags_directory();
    refuse_run_without_temp_file();
    if (user_wants_to_append(run.spec_list)) open_for_append(run);
    else open_for_create(run);

    for (const char* spec : run.spec_list.specs)
        run.scanned += scan_spec(spec, run.settings, run.scan_state, run.tags);
    // The workers end after the last file spec, and the buffers they kept
    // for one another go before the sort needs the room.
    end_scan_ahead(run.scan_state);
    text_free_pooled_buffers();
    checkpoint("scanned");

    if (run.scanned.records > 0) {
        run.line_count += run.scanned.records;
        sort_tags_file(run.tags.file, run.line_count, run.settings.workers);
        print_summary(run);
    } else {
        finish_without_records(run);
    }
    // The handler stays armed to the end: an interrupt that comes while the
    // last message is written out still takes the abort path.
    fflush(stdout);
    checkpoint("finished");
    return 0;
}

}  // namespace

int run_bramblex(int argc, char** argv, int scan_workers, const ProgramStart& started)
{
    set_abort_cleanup(clean_up_after_abort);
    keep_standard_streams_apart();
    report_file_size_limit_as_write_error();
    report_failed_throws_as_memory_failures();
    // Outside the try: the abort path closes the tags file it holds.
    RunState run;
    run.started = started;
    try {
        return run_once(run, argc, argv, scan_workers);
    } catch (const std::bad_alloc&) {
        // A string or list that could not grow.
        fatal_memory();
    }
}
