// How many threads scanning ahead the work of a spec pays for.
#include "scan/scan_start.h"

#include <algorithm>

namespace {

// Each worker started has at least this many of the files listed ahead.
constexpr size_t files_per_worker = 2;

}  // namespace

int64_t scan_work(const ScanAheadStart& start, const ScanTally& done)
{
    return done.bytes + done.files * start.file_cost;
}

bool scan_ahead_pays(const ScanAheadStart& start, const ScanTally& done)
{
    return scan_work(start, done) >= start.work_per_worker;
}

int scan_workers_wanted(const ScanAheadStart& start, const ScanTally& done, size_t files_waiting, int64_t work_left,
                        int most)
{
    if (most <= 0) return 0;
    size_t busy = (files_waiting + files_per_worker - 1) / files_per_worker;
    // The work quadruples the workers: 3 after one work_per_worker, 15
    // after two, so that a long spec, which starts afresh, soon has them
    // all (docs/performance.md compares a slower climb).
    size_t paid = static_cast<size_t>(most);
    if (start.work_per_worker > 0) {
        int64_t units = std::min<int64_t>(scan_work(start, done) / start.work_per_worker, 8);
        paid = (size_t{1} << (2 * units)) - 1;
    }
    // The last files of a file spec, all listed, pay for threads only by
    // what they hold: starting one costs more than scanning a few small
    // files.
    if (work_left >= 0 && start.work_left_per_worker > 0)
        paid = std::min(paid, static_cast<size_t>(work_left / start.work_left_per_worker));
    return static_cast<int>(std::min({static_cast<size_t>(most), busy, paid}));
}
