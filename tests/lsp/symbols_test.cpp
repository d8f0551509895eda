// Workspace symbols against the real server: ranges in the answer for
// clients that want them there, workspaceSymbol/resolve for those that
// announce they resolve them, and the ranked, capped answer.
#include <gtest/gtest.h>

#include <map>

#include "sample_project.h"

namespace {

// Each test writes a project to disk, starts a client on its folder and initializes it with chosen
// capabilities, which decide the shape of the later workspace/symbol answers. A client that
// announces location.range, as resolving_client does, gets symbols with a bare URI and sends them
// back to have the range filled in; the others get the range at once. Tests that change sources
// run the tool again before they ask, because the answers come from the tags file.
const json resolving_client = {{"workspace", {{"symbol", {{"resolveSupport", {{"properties", {"location.range"}}}}}}}}};

// "name uri" of a symbol, to pair the answers of two clients.
std::string key_of(const json& symbol)
{
    // The symbol is const here, so operator[] adds nothing for an absent key: name, location and
    // uri must all be present.
    return symbol["name"].get<std::string>() + " " + symbol["location"]["uri"].get<std::string>();
}

json error_code_of(const json& message)
{
    // An answer without an error becomes a string holding the whole message, so a comparison with
    // a number fails and prints what the server sent instead.
    return message.contains("error") ? message["error"]["code"] : json("no error: " + message.dump());
}

TEST(WorkspaceSymbols, ResolvedLaterForAClientThatResolvesRanges)
{
    SampleProject project;
    LspClient plain(project.root);
    plain.initialize(project.root);
    LspClient resolving(project.root);
    json init = resolving.initialize(project.root, resolving_client);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(init["result"]["capabilities"]["workspaceSymbolProvider"], (json{{"resolveProvider", true}}));

    std::map<std::string, json> ranged;
    json plain_answer = plain.request("workspace/symbol", {{"query", ""}});
    // Two symbols with the same name and file would share a key, and the later would replace the
    // earlier.
    for (const json& symbol : plain_answer["result"]) ranged[key_of(symbol)] = symbol;
    json listed = resolving.request("workspace/symbol", {{"query", ""}})["result"];
    ASSERT_EQ(listed.size(), 13u) << listed.dump();
    for (const json& symbol : listed) {
        SCOPED_TRACE(symbol.dump());
        EXPECT_EQ(symbol["location"].size(), 1u);  // the URI alone
        // Must come before the lookup below, since operator[] on the map would insert a null entry
        // for a key that is not there.
        ASSERT_EQ(ranged.count(key_of(symbol)), 1u);
        const json& expected = ranged[key_of(symbol)];
        EXPECT_EQ(symbol["kind"], expected["kind"]);
        EXPECT_EQ(symbol["containerName"], expected["containerName"]);
        // The listed symbol goes back whole, data included, and the answer must return its name
        // and data unchanged while the location gains its range.
        json resolved = resolving.request("workspaceSymbol/resolve", symbol)["result"];
        EXPECT_EQ(resolved["location"], expected["location"]);
        EXPECT_EQ(resolved["name"], symbol["name"]);
        EXPECT_EQ(resolved["data"], symbol["data"]);
    }
}

TEST(WorkspaceSymbols, RangesForClientsThatDoNotResolveThem)
{
    // What these have in common is that none announces location.range in a well-formed list. The
    // last two have the wrong JSON type where a list or an object belongs, and must get ranges
    // like the rest instead of an error.
    const std::pair<const char*, json> clients[] = {
        {"no capabilities", json::object()},
        {"Neovim 0.7",
         {{"workspace",
           {{"symbol",
             {{"dynamicRegistration", false},
              {"hierarchicalWorkspaceSymbolSupport", true},
              {"symbolKind", {{"valueSet", {1, 2, 3, 6, 12}}}}}}}}}},
        {"eglot 1.9", {{"workspace", {{"symbol", {{"dynamicRegistration", false}}}}}}},
        {"resolves other properties", {{"workspace", {{"symbol", {{"resolveSupport", {{"properties", {"containerName"}}}}}}}}}},
        {"properties not a list", {{"workspace", {{"symbol", {{"resolveSupport", {{"properties", "location.range"}}}}}}}}},
        {"resolveSupport not an object", {{"workspace", {{"symbol", {{"resolveSupport", true}}}}}}},
    };
    SampleProject project;
    for (const auto& [what, capabilities] : clients) {
        LspClient client(project.root);
        client.initialize(project.root, capabilities);
        json listed = client.request("workspace/symbol", {{"query", "ShowList"}})["result"];
        ASSERT_EQ(listed.size(), 1u) << what << ": " << listed.dump();
        EXPECT_EQ(project.landing(listed[0]["location"]), "stock.prg:12") << what;
        EXPECT_EQ(listed[0]["location"]["range"]["start"], (json{{"line", 11}, {"character", 17}})) << what;
        // Data serves only a later resolve, which these clients never ask for.
        EXPECT_FALSE(listed[0].contains("data")) << what;
    }
}

// A listed symbol resolved after the tags file was written again: found
// again by its name and file; once its definition is gone, the range is
// the start of its file.
TEST(WorkspaceSymbols, ResolveAfterTheTagsFileChanged)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, resolving_client);
    json listed = client.request("workspace/symbol", {{"query", "OpenFiles"}})["result"];
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    // Kept from before the rewrites and sent unchanged in both resolves below, so its data
    // describes a tags file that has since been replaced.
    json symbol = listed[0];
    std::string source = read_file(project.file("stock.prg")).value();
    write_file(project.file("aaa.prg"), "FUNCTION Aaa\nreturn 1\n");  // moves every record number
    write_file(project.file("stock.prg"), "* two lines\n* more\n" + source);
    ASSERT_TRUE(project.run_tool());
    json resolved = client.request("workspaceSymbol/resolve", symbol)["result"];
    EXPECT_EQ(project.landing(resolved["location"]), "stock.prg:18") << resolved.dump();

    // Cuts the original text just before the definition, so the file still exists but no longer
    // defines the name.
    std::string without = source.substr(0, source.find("PROCEDURE OpenFiles"));
    write_file(project.file("stock.prg"), without);
    ASSERT_TRUE(project.run_tool());
    resolved = client.request("workspaceSymbol/resolve", symbol)["result"];
    EXPECT_EQ(resolved["location"]["range"], (json{{"start", {{"line", 0}, {"character", 0}}},
                                                   {"end", {{"line", 0}, {"character", 0}}}}))
        << resolved.dump();
}

TEST(WorkspaceSymbols, ResolveOfBadSymbols)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, resolving_client);
    json symbol = client.request("workspace/symbol", {{"query", "ShowList"}})["result"][0];
    std::string uri = symbol["location"]["uri"];

    // Each entry breaks one thing the server needs to find a symbol again: an object, a string
    // name, or a location with a file URI.
    const std::pair<const char*, json> refused[] = {
        {"no object", json::array()},
        {"no name", {{"location", {{"uri", uri}}}}},
        {"a name that is no string", {{"name", 7}, {"location", {{"uri", uri}}}}},
        {"no location", {{"name", "ShowList"}}},
        {"a location without its URI", {{"name", "ShowList"}, {"location", json::object()}}},
        {"a URI that is no file's", {{"name", "ShowList"}, {"location", {{"uri", "https://example.com/stock.prg"}}}}},
    };
    // -32602 is JSON-RPC's code for invalid params.
    for (const auto& [what, params] : refused)
        EXPECT_EQ(error_code_of(client.request("workspaceSymbol/resolve", params)), -32602) << what;

    // Data that names no record of the current tags file: the symbol is
    // found by its name and file.
    const json odd_data[] = {
        "text",
        {{"generation", -1}, {"record", 0}},
        {{"generation", symbol["data"]["generation"]}, {"record", 4000000000u}},
        {{"generation", symbol["data"]["generation"]}, {"record", 0}},  // another record's number
        {{"generation", 999999}, {"record", symbol["data"]["record"]}},
    };
    for (const json& data : odd_data) {
        json changed = symbol;
        changed["data"] = data;
        json resolved = client.request("workspaceSymbol/resolve", changed);
        ASSERT_TRUE(resolved.contains("result")) << data.dump() << " " << resolved.dump();
        EXPECT_EQ(project.landing(resolved["result"]["location"]), "stock.prg:12") << data.dump();
    }
    // The server must still answer ordinary queries after all the bad requests.
    json answer = client.request("workspace/symbol", {{"query", "AddItem"}});
    EXPECT_EQ(answer["result"].size(), 1u);
}

// Names that fit a query best come first: the whole name, then names that
// begin with it, then names with a part that does, then the rest; shorter
// names first within each.  No answer holds more than 100.
TEST(WorkspaceSymbols, RankedAndCapped)
{
    TempDir temp;
    // Written out of rank order, so file order cannot pass for ranking. Arrow has "row" only
    // inside a word and comes last although it is shorter than PrintRow; PrintRow precedes
    // Print_Row_Line by length alone.
    std::string rows = "FUNCTION Arrow\nFUNCTION Print_Row_Line\nFUNCTION RowCount\nFUNCTION PrintRow\nFUNCTION ROW\n";
    std::string fillers;
    // Counting from 1000 gives all 120 names, Fill1000 to Fill1119, the same length, so length
    // cannot decide between them.
    for (int i = 0; i < 120; ++i) fillers += "FUNCTION Fill" + std::to_string(1000 + i) + "\n";
    write_file(temp.file("rows.prg"), rows);
    write_file(temp.file("fill.prg"), fillers);
    ASSERT_TRUE(run_tool_in(temp.path));
    for (const json& capabilities : {json::object(), resolving_client}) {
        LspClient client(temp.path);
        client.initialize(temp.path, capabilities);
        std::vector<std::string> names;
        json rows_answer = client.request("workspace/symbol", {{"query", "row"}});
        for (const json& symbol : rows_answer["result"]) names.push_back(symbol["name"]);
        EXPECT_EQ(names, (std::vector<std::string>{"ROW", "RowCount", "PrintRow", "Print_Row_Line", "Arrow"}));
        json fill = client.request("workspace/symbol", {{"query", "FILL"}})["result"];
        ASSERT_EQ(fill.size(), 100u);
        EXPECT_EQ(fill[0]["name"], "Fill1000");
        // Of 120 equally good matches the first 100 are kept, which ends the answer at 1000 + 99.
        EXPECT_EQ(fill[99]["name"], "Fill1099");
        EXPECT_EQ(client.request("workspace/symbol", {{"query", ""}})["result"].size(), 100u);
        // This name was among the 20 left out above: the cap limits an answer, not which names can
        // be found.
        EXPECT_EQ(client.request("workspace/symbol", {{"query", "fill1119"}})["result"].size(), 1u);
    }
}

}  // namespace
