// The tags file's order written out plainly, for checking the sort against
// it: compare_nocase of two lines as strings, line feed included, and for
// lines it finds equal their bytes without the line feed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tagsfile/compare.h"

namespace tags_order {

// a before b, each a line ending in its line feed.
inline bool before(const std::string& a, const std::string& b)
{
    int order = compare_nocase(a.c_str(), b.c_str());
    if (order != 0) return order < 0;
    return a.compare(0, a.size() - 1, b, 0, b.size() - 1) < 0;
}

// The lines, each ending in "\n", sorted as the tags file holds them, with
// CR LF line ends.
inline std::string sorted_file(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end(), before);
    std::string text;
    for (const std::string& line : lines) text += line.substr(0, line.size() - 1) + "\r\n";
    return text;
}

}  // namespace tags_order
