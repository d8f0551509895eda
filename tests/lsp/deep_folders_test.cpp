// A project deeper than 260 characters (the length a path may have on
// Windows unless it is written in its long form): the tool walks into it
// and replaces a tags file that names its sources, and the server reads
// the sources and a tags file kept down there.  A program cannot start in
// such a folder on Windows, so every run starts above it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "lsp_client.h"
#include "process.h"
#include "sample_project.h"

namespace {

struct Landing {
    std::string uri;
    json start;
};

Landing definition_of_helper(const std::string& server_folder, const std::string& workspace, const std::string& source)
{
    LspClient client(server_folder);
    client.initialize(workspace);
    json found = client.request("textDocument/definition", at_position(source, 1, 5));
    if (found["result"].size() != 1) return {found.dump(), nullptr};
    return {found["result"][0]["uri"], found["result"][0]["range"]["start"]};
}

TEST(DeepFolders, TagsAndSourcesPast260Characters)
{
    TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    std::string below;  // the deep folder, from temp
    for (char letter : {'a', 'b', 'c'}) {
        below += std::string(100, letter) + "/";
        ASSERT_TRUE(std::filesystem::create_directory(temp.file(below)));
    }
    const std::string deep = temp.file(below);
    const std::string source = deep + "main.prg";
    write_file(source,
               "PROCEDURE Main\n"
               "   Helper()\n"
               "RETURN\n"
               "FUNCTION Helper\n"
               "RETURN 1\n");
    auto tags_naming = [](const std::string& name) {
        return "Helper\t" + name + "\tFUNCTION[ \\t]@Helper\r\n" + "Main\t" + name + "\tPROCEDURE[ \\t]@Main\r\n";
    };

    // Made, then replaced by a run that finds it there.
    for (int run = 1; run <= 2; ++run) {
        ASSERT_TRUE(run_tool_in(temp.path, {"-R", "*.prg"})) << "run " << run;
        EXPECT_EQ(read_file(temp.file("tags")), tags_naming(below + "main.prg")) << "run " << run;
        EXPECT_FALSE(path_exists(temp.file("tags.$$$"))) << "run " << run;
    }
    const json helper_start = {{"line", 3}, {"character", 9}};
    Landing landing = definition_of_helper(temp.path, temp.path, source);
    EXPECT_EQ(landing.uri, file_uri(source));
    EXPECT_EQ(landing.start, helper_start);

    // The deep folder as the workspace, with a tags file of its own.
    std::filesystem::remove(temp.file("tags"));
    write_file(deep + "tags", tags_naming("main.prg"));
    landing = definition_of_helper(temp.path, deep, source);
    EXPECT_EQ(landing.uri, file_uri(source));
    EXPECT_EQ(landing.start, helper_start);
}

}  // namespace
