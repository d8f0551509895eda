// The Windows tool on a console, as a user runs it in a terminal: the
// append question answered by a key read from the console, and Ctrl-C
// (a key on the console) or Ctrl-Break (the console's event, sent by
// ctrl_break_at) at the question and while the run waits for another.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console_session.h"
#include "console_text.h"
#include "files.h"

namespace {

using namespace console_text;

const std::string old_tags = "Old\told.prg\t\r\n";
const std::string main_record = "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n";
const std::string appended_tags = main_record + old_tags;  // sorted: Main before Old

// The tool turns the console's echo off when it starts to read the key,
// just after the question is printed; a key typed in that moment is echoed
// by Wine's terminal, as by any terminal, before the tool reads it.  A
// user answers a question once it is asked: so do the tests, a moment after
// it shows.
void answer_when_read(ConsoleSession& console, const std::string& key, bool literally = false)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    console.press(key, literally);
}

// The Windows tool as the host starts it, under Wine (its script names
// BRAMBLEX_TOOL).
std::vector<std::string> tool_command(const std::vector<std::string>& args)
{
    const char* tool = getenv("BRAMBLEX_TOOL");
    std::vector<std::string> command{tool ? tool : ""};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The tool started by ctrl_break_at, which sends it Ctrl-Break once its
// output holds text.
std::vector<std::string> ctrl_break_command(const std::string& text, const std::vector<std::string>& args)
{
    std::vector<std::string> command{BRAMBLEX_WINE_RUN, BRAMBLEX_CTRL_BREAK_AT, text, BRAMBLEX_WINDOWS_TOOL};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// A folder with an existing "tags" and one source named on the command
// line, so that the question is asked.
struct QuestionDir {
    TempDir dir;
    QuestionDir()
    {
        write_file(dir.file("main.prg"), "PROCEDURE Main\n");
        write_file(dir.file("tags"), old_tags);
    }
};

std::string after_answer(bool appends)
{
    return std::string("\n").append(appends ? "" : creating) + progress("main.prg") + sorting() + summary(1, 1);
}

constexpr int start_ms = 30000;
constexpr int end_ms = 30000;

struct KeyCase {
    const char* name;
    std::string key;  // as tmux names it
    bool literally;   // typed as text
    bool appends;
};

class ConsoleKey : public ::testing::TestWithParam<KeyCase> {};

// Keys without a character (an arrow, a function key) are answers too, as
// on a terminal; a Shift held for a capital is not.
TEST_P(ConsoleKey, AnswersTheQuestion)
{
    const KeyCase& key = GetParam();
    QuestionDir fixture;
    ConsoleSession console(fixture.dir.path, tool_command({"main.prg"}));
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(console.wait_for(question.substr(0, question.size() - 1), start_ms)) << console.screen();
    answer_when_read(console, key.key, key.literally);
    int status = console.wait_for_end(end_ms);

    ASSERT_NE(status, -1) << "the key was not taken:\n" << console.screen();
    EXPECT_EQ(status, 0);
    // No echo of the key, and a line end after it whatever it was.
    EXPECT_EQ(mask_elapsed(console.screen()), screen_of(banner + question + after_answer(key.appends)));
    EXPECT_EQ(read_file(fixture.dir.file("tags")), key.appends ? appended_tags : main_record);
    EXPECT_FALSE(path_exists(fixture.dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKey,
                         ::testing::Values(KeyCase{"lower_y", "y", false, true}, KeyCase{"upper_y", "Y", false, true},
                                           KeyCase{"lower_n", "n", false, false},
                                           KeyCase{"upper_n", "N", false, false},
                                           KeyCase{"enter", "Enter", false, false},
                                           KeyCase{"escape", "Escape", false, false},
                                           KeyCase{"arrow_up", "Up", false, false},
                                           KeyCase{"function_key_f5", "F5", false, false},
                                           KeyCase{"non_ascii_letter", "\xc3\xa9", true, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// How the interrupt comes: Ctrl-C typed on the console, or Ctrl-Break.
enum class Interrupt { ctrl_c, ctrl_break };

struct InterruptCase {
    const char* name;
    Interrupt interrupt;
};

const InterruptCase interrupt_cases[] = {{"ctrl_c", Interrupt::ctrl_c}, {"ctrl_break", Interrupt::ctrl_break}};

// The tool's run that the interrupt reaches once the screen shows text.
std::vector<std::string> interrupted_command(Interrupt interrupt, const std::string& text)
{
    return interrupt == Interrupt::ctrl_c ? tool_command({"main.prg"}) : ctrl_break_command(text, {"main.prg"});
}

// Types Ctrl-C once the screen shows text; Ctrl-Break has been sent by
// then, or will be, without a key.
void interrupt_at(ConsoleSession& console, Interrupt interrupt, const std::string& text)
{
    if (interrupt != Interrupt::ctrl_c) return;
    ASSERT_TRUE(console.wait_for(text, start_ms)) << console.screen();
    console.press("C-c");
}

// The abort message on the screen after the wait for another run.  Outside
// a read of keys, Wine's console leaves the terminal's own echo of Ctrl-C
// on: "^C" shows where it was typed, at the start of the line, and the
// console, which does not know of it, writes the message on after it.
std::string aborted_while_waiting(Interrupt interrupt)
{
    return screen_of(banner + waiting) + "\n" + (interrupt == Interrupt::ctrl_c ? "^C" : "") + screen_of(aborted_kept);
}

class ConsoleInterrupt : public ::testing::TestWithParam<InterruptCase> {};

// The interrupt is no answer: the run aborts and deletes "tags".
TEST_P(ConsoleInterrupt, AtTheQuestionAborts)
{
    const std::string asked = question.substr(0, question.size() - 1);
    QuestionDir fixture;
    ConsoleSession console(fixture.dir.path, interrupted_command(GetParam().interrupt, question));
    ASSERT_TRUE(console.started());
    interrupt_at(console, GetParam().interrupt, asked);
    int status = console.wait_for_end(end_ms);

    ASSERT_NE(status, -1) << "the question was not cut short:\n" << console.screen();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console.screen(), screen_of(banner + question + aborted));
    EXPECT_FALSE(path_exists(fixture.dir.file("tags")));
    EXPECT_FALSE(path_exists(fixture.dir.file("tags.$$$")));
}

// Another run holds the folder's lock while it asks its question; the run
// that waits for it is interrupted, says that "tags" is kept and leaves it
// alone; the other run, answered, goes on to its own end.
TEST_P(ConsoleInterrupt, WhileWaitingForAnotherRunAborts)
{
    QuestionDir fixture;
    ConsoleSession asking(fixture.dir.path, tool_command({"main.prg"}));
    ASSERT_TRUE(asking.started());
    ASSERT_TRUE(asking.wait_for(question.substr(0, question.size() - 1), start_ms)) << asking.screen();

    ConsoleSession waiting_run(fixture.dir.path, interrupted_command(GetParam().interrupt, waiting));
    ASSERT_TRUE(waiting_run.started());
    interrupt_at(waiting_run, GetParam().interrupt, waiting.substr(0, waiting.size() - 1));
    int waiting_status = waiting_run.wait_for_end(end_ms);
    EXPECT_EQ(read_file(fixture.dir.file("tags")), old_tags);
    answer_when_read(asking, "y");
    int asking_status = asking.wait_for_end(end_ms);

    ASSERT_NE(waiting_status, -1) << "the wait was not cut short:\n" << waiting_run.screen();
    EXPECT_EQ(waiting_status, 1);
    EXPECT_EQ(waiting_run.screen(), aborted_while_waiting(GetParam().interrupt));
    EXPECT_EQ(asking_status, 0) << asking.screen();
    EXPECT_EQ(mask_elapsed(asking.screen()), screen_of(banner + question + after_answer(true)));
    EXPECT_EQ(read_file(fixture.dir.file("tags")), appended_tags);
    EXPECT_FALSE(path_exists(fixture.dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Interrupts, ConsoleInterrupt, ::testing::ValuesIn(interrupt_cases),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

}  // namespace
