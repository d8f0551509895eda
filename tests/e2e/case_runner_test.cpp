// Runs the tool once for every directory of tests/cases in a fresh copy of
// its input tree and compares the console output, the exit status, "tags"
// and "tags.$$$" with what the case expects.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

#include "case_spec.h"
#include "process.h"
#include "visible_diff.h"

namespace {

const std::string cases_dir = BRAMBLEX_CASES_DIR;

std::string key_of(const std::string& assignment)
{
    return assignment.substr(0, assignment.find('='));
}

// The environment of the test without BRAMBLEX, with the case's variables
// added (a case's variable replaces one of the same name).
std::vector<std::string> case_environment(const CaseSpec& spec)
{
    std::vector<std::string> env = clean_environment();
    for (const std::string& added : spec.env_added) {
        std::string key = key_of(added);
        std::erase_if(env, [&](const std::string& e) { return key_of(e) == key; });
        env.push_back(added);
    }
    return env;
}

// Descriptors this test process holds (a log file of the test driver, for
// one) would be inherited by the tool and shift the numbers a descriptor
// limit counts; marking them close-on-exec gives the tool only 0, 1 and 2.
void keep_descriptors_from_tool()
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    int own = dirfd(fds);
    while (dirent* entry = readdir(fds)) {
        int fd = atoi(entry->d_name);
        if (fd > 2 && fd != own) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    closedir(fds);
}

ProcessSpec process_for(const CaseSpec& spec, const std::string& cwd)
{
    ProcessSpec run;
    run.program = tool_path();
    run.args = spec.args;
    run.cwd = cwd;
    run.env = case_environment(spec);
    run.input = spec.input;
    run.input_bytes = spec.key;
    run.limits = spec.limits;
    for (const ResourceLimit& limit : spec.limits)
        if (limit.resource == RLIMIT_FSIZE) run.ignore_sigxfsz = true;
    return run;
}

void expect_bytes(const std::string& what, const std::string& expected, const std::string& actual)
{
    EXPECT_TRUE(expected == actual) << what << " differs:\n" << visible_diff(expected, actual);
}

void check_tags(const CaseSpec& spec, const TempDir& work)
{
    std::optional<std::string> tags = read_file(work.file("tags"));
    if (!spec.expected_tags) {
        EXPECT_FALSE(path_exists(work.file("tags"))) << "\"tags\" is left:\n" << visible(tags.value_or(""));
    } else if (!tags) {
        ADD_FAILURE() << "no \"tags\" afterwards";
    } else {
        expect_bytes("\"tags\"", *spec.expected_tags, *tags);
    }
}

void check_temp(const CaseSpec& spec, const TempDir& work)
{
    std::string temp_name = work.file("tags.$$$");
    if (!spec.expected_temp) {
        EXPECT_FALSE(path_exists(temp_name)) << "\"tags.$$$\" is left";
        return;
    }
    std::optional<std::string> temp = read_file(temp_name);
    if (!temp)
        ADD_FAILURE() << "no \"tags.$$$\" afterwards";
    else
        expect_bytes("\"tags.$$$\"", *spec.expected_temp, *temp);
}

std::string joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems) text += problem + "\n";
    return text;
}

class CaseDir : public testing::TestWithParam<std::string> {};

TEST_P(CaseDir, matches_expected)
{
    CaseSpec spec = load_case(cases_dir, GetParam());
    ASSERT_TRUE(spec.problems.empty()) << "case " << spec.name << ":\n" << joined(spec.problems);
    TempDir work;
    ASSERT_FALSE(work.path.empty());
    copy_case_files(spec, work.path);
    if (spec.has_setup) {
        ASSERT_EQ(run_case_setup(spec, work.path), "");
    }

    keep_descriptors_from_tool();
    ProcessResult result = run_process(process_for(spec, work.path));
    ASSERT_FALSE(result.timed_out) << "the tool did not end; output so far:\n" << visible(result.output);
    EXPECT_EQ(result.term_signal, 0) << "the tool was ended by a signal";
    expect_bytes("console output", spec.expected_stdout, mask_elapsed(result.output));
    EXPECT_EQ(result.exit_code, spec.expected_exit);
    check_tags(spec, work);
    check_temp(spec, work);
}

std::string test_name(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(E2E, CaseDir, testing::ValuesIn(list_case_names(cases_dir)), test_name);

}  // namespace
