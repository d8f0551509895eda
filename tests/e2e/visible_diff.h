// Shows two byte strings as a unified diff with CR, LF, TAB and other
// control bytes spelled out.
#pragma once

#include <string>

// The bytes with CR as <CR>, LF as <LF> (then a line break), TAB as <TAB>,
// other control bytes and bytes from 0x80 on as <XX>; a CR not followed by
// LF also breaks the line, so that each progress line stands by itself.
std::string visible(const std::string& bytes);

// The unified diff of the visible forms, labelled "expected" and "actual".
std::string visible_diff(const std::string& expected, const std::string& actual);
