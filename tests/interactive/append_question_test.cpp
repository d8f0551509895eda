// The question "Add to existing TAGS file? " answered on a real terminal,
// through a pipe and with no input at all.
#include <gtest/gtest.h>

#include "console_text.h"
#include "process.h"
#include "terminal_session.h"

namespace {

using namespace console_text;

const std::string old_tags = "Old\told.prg\t\r\n";
const std::string main_record = "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n";
const std::string appended_tags = main_record + old_tags;  // sorted: Main before Old

// A directory with an existing "tags" and one source, named on the command
// line so that the question is asked.
struct QuestionDir {
    TempDir dir;
    QuestionDir()
    {
        write_file(dir.file("main.prg"), "PROCEDURE Main\n");
        write_file(dir.file("tags"), old_tags);
    }
    ProcessSpec spec() const
    {
        ProcessSpec spec;
        spec.program = tool_path();
        spec.args = {"main.prg"};
        spec.cwd = dir.path;
        spec.env = clean_environment();
        return spec;
    }
};

std::string after_answer(bool appends)
{
    return std::string("\n").append(appends ? "" : creating) + progress("main.prg") + sorting() + summary(1, 1);
}

struct KeyCase {
    const char* name;
    std::string keys;
    bool appends;
};

class InteractiveKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(InteractiveKey, AnswersTheQuestionAndLeavesTheTerminalAsItWas)
{
    const KeyCase& key = GetParam();
    QuestionDir fixture;
    TerminalSession session;
    ASSERT_TRUE(start_session(session, fixture.spec()));
    ASSERT_TRUE(read_until(session, question, 10000)) << session.output;
    // Typed only once the tool reads single keys: a key typed earlier would
    // be echoed by the terminal itself.
    EXPECT_TRUE(wait_for_key_mode(session, 5000)) << "the terminal never left line mode";
    type_keys(session, key.keys);
    SessionEnd end = finish_session(session, 20000);

    ASSERT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_code, 0);
    // No echo of the key, and a line end after it whatever it was.
    EXPECT_EQ(mask_elapsed(session.output), on_terminal(banner + question + after_answer(key.appends)));
    EXPECT_EQ(read_file(fixture.dir.file("tags")), key.appends ? appended_tags : main_record);
    EXPECT_FALSE(path_exists(fixture.dir.file("tags.$$$")));
    EXPECT_TRUE(same_line_settings(end.settings_after, session.settings_before))
        << "terminal settings not restored";
    EXPECT_TRUE(end.settings_after.c_lflag & ICANON);
    EXPECT_TRUE(end.settings_after.c_lflag & ECHO);
    // Every byte of the key was taken: nothing reaches the shell afterwards.
    EXPECT_EQ(end.left_over, "");
}

INSTANTIATE_TEST_SUITE_P(InteractiveKeys, InteractiveKey,
                         ::testing::Values(KeyCase{"lower_y", "y", true}, KeyCase{"upper_y", "Y", true},
                                           KeyCase{"n", "n", false}, KeyCase{"enter", "\r", false},
                                           KeyCase{"escape", "\x1b", false},
                                           KeyCase{"arrow_up", "\x1b[A", false},
                                           KeyCase{"function_key_f5", "\x1b[15~", false},
                                           KeyCase{"non_ascii_letter", "\xc3\xa9", false}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct StreamCase {
    const char* name;
    InputKind input;
    std::string bytes;
    bool appends;
};

class InteractiveStream : public ::testing::TestWithParam<StreamCase> {};

// Without a terminal the first byte of standard input is the key; the end
// of the input, or no input at all, means create.
TEST_P(InteractiveStream, AnswersFromStandardInput)
{
    const StreamCase& stream = GetParam();
    QuestionDir fixture;
    ProcessSpec spec = fixture.spec();
    spec.input = stream.input;
    spec.input_bytes = stream.bytes;
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output), banner + question + after_answer(stream.appends));
    EXPECT_EQ(read_file(fixture.dir.file("tags")), stream.appends ? appended_tags : main_record);
    EXPECT_FALSE(path_exists(fixture.dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(InteractiveStreams, InteractiveStream,
                         ::testing::Values(StreamCase{"empty_pipe", InputKind::pipe, "", false},
                                           StreamCase{"closed_input", InputKind::closed, "", false},
                                           StreamCase{"pipe_n", InputKind::pipe, "n\n", false},
                                           StreamCase{"pipe_y", InputKind::pipe, "y\n", true}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
