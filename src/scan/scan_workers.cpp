// Files scanned ahead on worker threads.  The main thread lists the
// matches of a file spec and hands them out in order; each worker scans a
// file whole into a list of formatted records.  The main thread takes the
// files back in the same order and only then counts each one, prints its
// progress line and writes its records, so that the tags file, the console
// output and every count are those of a scan one file at a time.
//
// While the file it is to take back next is still being scanned, the main
// thread scans the next files no worker took yet itself.  Once started,
// the workers outlast their file spec: they wait for the files of the
// next one, which they take from its first file on, until the run ends
// them after the last.
//
// A worker that meets anything out of the ordinary hands its file back
// untouched, and the main thread stops the workers and scans that file
// itself, so that it meets any failure exactly where a scan one file at a
// time would.  After a file that only the main thread may read (the tags
// file or a link to it, a file the console output goes to: they grow while
// the scan runs; a file of more records than a list holds) the workers
// start again.  After any other (no regular file, a failed open or
// allocation, an interrupt) the main thread scans the rest itself.
#include "scan/scan_workers.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>

#include "control/abort.h"
#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/processors.h"
#include "platform/text_buffer_pool.h"
#include "platform/text_file.h"
#include "platform/worker_thread.h"
#include "scan/job_ring.h"
#include "scan/source_file.h"

namespace {

constexpr int max_scan_workers = 8;
// Files listed ahead of the one the main thread takes back, per worker.
// Their record lists are held until the main thread takes them back, and
// grow through the heap before they get mappings of their own: many more
// would leave the heap the larger for it when the sort needs the room.
constexpr size_t jobs_per_worker = 8;
// The ring is filled again only once this share of it is free (a quarter):
// each listing may wake the workers, and a wake-up costs more than a small
// file takes to scan, so files are listed by the dozen rather than one by
// one as they are taken back.
constexpr size_t refill_share = 4;
// How often the main thread, waiting for a file, looks for an interrupt.
constexpr std::chrono::milliseconds interrupt_poll{50};

struct FileJob {
    std::string path;
    size_t bare_offset = 0;  // where the bare name begins in path
    std::string records;     // as formatted by the worker
    int64_t tags_written = 0;
    ScanTally tally;         // the file, once scanned
    bool scanned = false;    // scanned whole; otherwise handed back
    bool only_this_file = false;  // handed back for a reason of its own
    // Its size and the cost of a file, counted in ScanAhead::work_left; for
    // the main thread alone.
    int64_t expected_work = 0;
};

}  // namespace

// The files of the specs listed in a ring of jobs (job n in
// jobs[ring.slot(n)]) and the workers that scan them, kept by the main
// thread's state from one file spec to the next once they run.
struct ScanAhead {
    const ScanSettings* settings = nullptr;
    ScanThreadState* main_state = nullptr;  // the main thread's, for the files it scans itself
    TagsFileWriter* tags = nullptr;
    JobRing ring;
    std::unique_ptr<FileJob[]> jobs;
    // The expected work of the jobs listed and not taken back, counted once
    // the file spec's last file is listed and a worker more may start; -1
    // before, and at the start of each file spec.  The main thread's alone.
    int64_t work_left = -1;
    FilesWritten written;
    WorkerThread workers[max_scan_workers];
    int started = 0;

    ScanAhead() = default;
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;
    ~ScanAhead();
};

namespace {

// A global because the abort sequence stops the workers before it closes
// the files they read.
ScanAhead* running = nullptr;

FileJob& job_at(ScanAhead& ahead, size_t n)
{
    return ahead.jobs[ahead.ring.slot(n)];
}

// Scans a job with a thread's state, its records kept in the job.
void scan_job(ScanAhead& ahead, ScanThreadState& state, FileJob& job)
{
    job.records.clear();
    job.tally = ScanTally{};
    RecordList records(job.records, ahead.ring.stop_flag());
    ScanContext context{*ahead.settings, state.buffers, state.detector, records, &ahead.ring.stop_flag()};
    try {
        const char* path = job.path.c_str();
        job.tags_written = scan_file_ahead(context, path, path + job.bare_offset, ahead.written, &job.tally);
        job.scanned = true;
    } catch (const FileHandedBack& handed_back) {
        job.scanned = false;
        job.only_this_file = handed_back.only_this_file;
    } catch (...) {
        // A failed allocation, or anything else: the main thread scans the
        // file itself.
        job.scanned = false;
    }
}

void work(void* argument)
{
    ScanAhead& ahead = *static_cast<ScanAhead*>(argument);
    {
        ScanThreadState state;
        // Without its buffers a worker hands every file back.
        bool ready = allocate_scan_buffers(state.buffers, ahead.settings->c_parsing);
        while (!ahead.ring.stopping()) {
            size_t n;
            if (!ahead.ring.claim(n)) {
                ahead.ring.wait_for_work();
                continue;
            }
            if (ready) scan_job(ahead, state, job_at(ahead, n));
            ahead.ring.finish(n);
        }
    }
    text_pool_spare_buffers();
}

void stop(ScanAhead& ahead)
{
    ahead.ring.stop();
    for (int i = 0; i < ahead.started; ++i) ahead.workers[i].join();
    ahead.started = 0;
    if (running == &ahead) running = nullptr;
}

int worker_count(const ScanAhead& ahead)
{
    return std::min(ahead.settings->workers, max_scan_workers);
}

// Starts as many of count workers as the system gives; false when none.
bool start_workers(ScanAhead& ahead, int count)
{
    ahead.ring.restart();
    InterruptsKeptFromNewThreads kept;
    while (ahead.started < count && ahead.workers[ahead.started].start(work, &ahead)) ahead.started += 1;
    if (ahead.started == 0) return false;
    running = &ahead;
    return true;
}

// The ring of jobs; false when it cannot be had, or the tags file not
// told apart.
bool prepare(ScanAhead& ahead)
{
    if (!find_files_written(ahead.tags->file, ahead.written)) return false;
    size_t job_count = static_cast<size_t>(worker_count(ahead)) * jobs_per_worker;
    if (!ahead.ring.reserve(job_count)) return false;
    ahead.jobs.reset(new (std::nothrow) FileJob[job_count]);
    return ahead.jobs != nullptr;
}

// The work the files listed and not taken back hold, by their sizes (one
// that cannot be had counts its open alone).
void count_work_left(ScanAhead& ahead)
{
    int64_t file_cost = ahead.settings->ahead_start.file_cost;
    ahead.work_left = 0;
    for (size_t n = ahead.ring.taken_back(); n < ahead.ring.listed(); ++n) {
        FileJob& job = job_at(ahead, n);
        job.expected_work = std::max<int64_t>(regular_file_size(job.path.c_str()), 0) + file_cost;
        ahead.work_left += job.expected_work;
    }
}

// more: the search stands on a match not listed yet.  The files left are
// looked up only once all are listed, and only while a worker more may
// start: they are opened soon after anyway.
int workers_wanted(ScanAhead& ahead, const ScanTally& tally, bool more)
{
    if (!more && ahead.work_left < 0 && ahead.started < worker_count(ahead)) count_work_left(ahead);
    return scan_workers_wanted(ahead.settings->ahead_start, tally, ahead.ring.listed() - ahead.ring.taken_back(),
                               ahead.work_left, worker_count(ahead));
}

// The threads scanning ahead that the main thread's state keeps, made and
// prepared the first time they are wanted; null when they cannot be had.
ScanAhead* kept_scan_ahead(ScanThreadState& main_state, const ScanSettings& settings, TagsFileWriter& tags)
{
    if (main_state.ahead) return main_state.ahead.get();
    std::unique_ptr<ScanAhead, EndScanAhead> made(new (std::nothrow) ScanAhead);
    if (!made) return nullptr;
    made->settings = &settings;
    made->main_state = &main_state;
    made->tags = &tags;
    if (!prepare(*made)) return nullptr;
    main_state.ahead = std::move(made);
    return main_state.ahead.get();
}

// Without workers running yet, the main thread alone scans the first files
// of a file spec, until they add up to the work of one worker.  False when it
// scanned them all.
bool scan_first_stretch(ScanContext& context, DirSearch& search, ScanTally& tally, ScanCounts& counts)
{
    while (!scan_ahead_pays(context.settings.ahead_start, tally)) {
        counts += scan_file(context, search.path.c_str(), search.bare_name, &tally);
        if (!dir_search_next(search)) return false;
    }
    return true;
}

// Lists matches while the ring has room, once a quarter of it is free;
// more is true while the search stands on a match not listed yet.  A ring
// with nothing listed is always free enough.
void list_matches(ScanAhead& ahead, DirSearch& search, bool& more)
{
    if (ahead.ring.room() < ahead.ring.capacity() / refill_share) return;
    size_t listed = ahead.ring.listed();
    for (size_t room = ahead.ring.room(); more && room > 0; --room) {
        FileJob& job = job_at(ahead, listed);
        job.path = search.path;
        job.bare_offset = static_cast<size_t>(search.bare_name - search.path.c_str());
        job.scanned = false;
        job.only_this_file = false;
        job.expected_work = 0;
        ++listed;
        more = dir_search_next(search);
    }
    ahead.ring.list(listed);
}

// The main thread scans a file ahead itself, like a worker.
void scan_here(ScanAhead& ahead, size_t n)
{
    scan_job(ahead, *ahead.main_state, job_at(ahead, n));
    ahead.ring.finish_here(n);
}

// While the file it is to take back next is not done, the main thread
// scans the next files no worker took; it sleeps only when there are none.
FileJob& wait_for_job(ScanAhead& ahead, size_t n)
{
    size_t next;
    while (!ahead.ring.is_done(n) && !interrupt_signal && ahead.ring.claim(next)) scan_here(ahead, next);
    ahead.ring.wait_done(n, interrupt_poll, [] { return interrupt_signal != 0; });
    abort_if_interrupted();
    return job_at(ahead, n);
}

// Counts a file scanned ahead, prints its progress line and writes its
// records, as scan_file would have.
ScanCounts take_back(ScanAhead& ahead, FileJob& job, ScanTally& tally)
{
    tally.files += job.tally.files;
    tally.bytes += job.tally.bytes;
    if (ahead.work_left >= 0) ahead.work_left -= job.expected_work;
    report_progress(job.path.c_str());
    ahead.tags->take_records(job.records);
    return ScanCounts{job.tags_written, 1, 1};
}

// The main thread's context for the files it scans in their turn.
ScanContext main_context(ScanAhead& ahead)
{
    return ScanContext{*ahead.settings, ahead.main_state->buffers, ahead.main_state->detector, *ahead.tags};
}

// The main thread scans a file listed, in its turn.
ScanCounts scan_in_turn(ScanAhead& ahead, FileJob& job, ScanTally* tally = nullptr)
{
    ScanContext context = main_context(ahead);
    return scan_file(context, job.path.c_str(), job.path.c_str() + job.bare_offset, tally);
}

// With the workers stopped, the main thread deals with every file taken by
// a worker and not taken back yet, in order: the files scanned whole are
// taken back, the others (the one handed back first, those whose scan was
// cut short by the stop) scanned here.
ScanCounts finish_taken_files(ScanAhead& ahead, ScanTally& tally)
{
    ScanCounts counts;
    for (size_t end = ahead.ring.handed_out(); ahead.ring.taken_back() < end; ahead.ring.take_back()) {
        FileJob& job = job_at(ahead, ahead.ring.taken_back());
        counts += job.scanned ? take_back(ahead, job, tally) : scan_in_turn(ahead, job, &tally);
    }
    return counts;
}

// With the workers stopped: the files listed and not taken by a worker,
// and every one after them.
ScanCounts scan_listed_and_rest(ScanAhead& ahead, DirSearch& search, bool more)
{
    ScanCounts counts;
    for (; ahead.ring.taken_back() < ahead.ring.listed(); ahead.ring.take_back())
        counts += scan_in_turn(ahead, job_at(ahead, ahead.ring.taken_back()));
    if (more) {
        ScanContext context = main_context(ahead);
        counts += scan_matches(context, search);
    }
    return counts;
}

}  // namespace

int default_scan_workers()
{
    // The main thread scans ahead too, but often waits; one worker per
    // processor keeps every processor busy.
    int processors = available_processors();
    return processors < 2 ? 0 : std::min(processors, max_scan_workers);
}

ScanCounts scan_matches_ahead(DirSearch& search, const ScanSettings& settings, ScanThreadState& main_state,
                              TagsFileWriter& tags)
{
    ScanCounts counts;
    ScanTally tally;
    ScanContext here{settings, main_state.buffers, main_state.detector, tags};
    // Workers still running after the file spec before take this one's
    // files from the first on.
    bool running_already = main_state.ahead && main_state.ahead->started > 0;
    if (!running_already && !scan_first_stretch(here, search, tally, counts)) return counts;
    ScanAhead* kept = kept_scan_ahead(main_state, settings, tags);
    if (!kept) return counts += scan_matches(here, search);
    ScanAhead& ahead = *kept;
    ahead.work_left = -1;
    bool more = true;
    list_matches(ahead, search, more);
    if (!running_already && !start_workers(ahead, workers_wanted(ahead, tally, more)))
        return counts += scan_listed_and_rest(ahead, search, more);
    for (;;) {
        list_matches(ahead, search, more);
        if (ahead.ring.taken_back() == ahead.ring.listed()) break;
        FileJob& job = wait_for_job(ahead, ahead.ring.taken_back());
        if (job.scanned) {
            counts += take_back(ahead, job, tally);
            ahead.ring.take_back();
            // More workers as the work grows, while the listing goes on.
            int wanted = workers_wanted(ahead, tally, more);
            if (ahead.started < wanted) start_workers(ahead, wanted);
            continue;
        }
        // Handed back: from here on the main thread scans, in order.  After
        // a file only it may scan, the workers that ran go on, however
        // little work is left (they ran for the work before it), or more as
        // the work has grown.
        bool go_on = job.only_this_file;
        int running_before = ahead.started;
        stop(ahead);
        counts += finish_taken_files(ahead, tally);
        if (!go_on) break;
        list_matches(ahead, search, more);
        if (!start_workers(ahead, std::max(running_before, workers_wanted(ahead, tally, more)))) break;
    }
    // Every file of the file spec taken back, and workers running: they
    // wait for the files of the next file spec.
    if (ahead.started > 0 && !more && ahead.ring.taken_back() == ahead.ring.listed()) return counts;
    stop(ahead);
    return counts += scan_listed_and_rest(ahead, search, more);
}

ScanAhead::~ScanAhead()
{
    // Also when a failure unwinds the main thread's scan.
    stop(*this);
}

void end_scan_ahead(ScanThreadState& main_state)
{
    main_state.ahead.reset();
}

void EndScanAhead::operator()(ScanAhead* ahead) const
{
    delete ahead;
}

void stop_scan_workers()
{
    if (running) stop(*running);
}
