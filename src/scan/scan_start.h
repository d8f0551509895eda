// When scanning ahead on worker threads pays: the work of a spec's files
// scanned so far, and how many workers it pays for.
#pragma once

#include <cstddef>
#include <cstdint>

// The files of a spec scanned so far, and their bytes.
struct ScanTally {
    int64_t files = 0;
    int64_t bytes = 0;
};

// The work of the files scanned is their bytes, each file counting
// file_cost bytes more for its open and close.  The main thread scans the
// first files alone; three workers start once the work reaches
// work_per_worker and more files are listed, and their number quadruples
// (plus three) with every further work_per_worker, as long as the files
// listed ahead can keep them busy: starting a thread costs more than a few
// small files take to scan.  A work_per_worker of zero starts every worker
// at the first file.
struct ScanAheadStart {
    int64_t work_per_worker;
    int64_t file_cost;
    // Once every file of the file spec is listed, a worker starts only for this
    // much of the work those left hold; zero: no such bound.
    int64_t work_left_per_worker = 0;
};

// Measured on a 15-processor machine (docs/performance.md): a spec of less
// work than this is scanned as fast on one thread as on several.
constexpr ScanAheadStart tool_scan_ahead_start = {
    .work_per_worker = 1024 * 1024, .file_cost = 16 * 1024, .work_left_per_worker = 512 * 1024};

int64_t scan_work(const ScanAheadStart& start, const ScanTally& done);

// True once the work done pays for a first worker.
bool scan_ahead_pays(const ScanAheadStart& start, const ScanTally& done);

// How many of at most `most` workers should run: 4^n - 1 after n times
// the work of one, and no more than files_waiting (listed, not taken back) keep
// busy at two files each.  work_left is the work of those files once no
// file of the file spec is left to list, negative before: known, it bounds the
// workers too.
int scan_workers_wanted(const ScanAheadStart& start, const ScanTally& done, size_t files_waiting, int64_t work_left,
                        int most);
