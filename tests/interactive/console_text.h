// The console lines of a run, built the way the tool prints them, for
// comparing whole outputs exactly.
#pragma once

#include <string>

namespace console_text {

inline const std::string banner =
    "BRAMBLEX v2\n"
    "Tags file builder for xBase, BASIC, assembler and C/C++ sources\n";
inline const std::string question = "Add to existing TAGS file? ";
inline const std::string creating = "Creating TAGS file\n";
inline const std::string aborted = "\r*** BRAMBLEX Aborted, TAGS file deleted ***\n";
// The abort message of a run that leaves a "tags" where it was.
inline const std::string aborted_kept = "\r*** BRAMBLEX Aborted, TAGS file kept ***\n";
inline const std::string memory_exhausted = "\nMemory Exhausted, Unable to Sort TAGS File\n";
// Printed once by a run that finds another run working on the tags file.
inline const std::string waiting = "Waiting for another BRAMBLEX run in this directory to finish\n";

// The progress line of one source file: its name padded to 60 columns.
inline std::string progress(const std::string& name)
{
    std::string padded = name;
    if (padded.size() < 60) padded.append(60 - padded.size(), ' ');
    return "Processing file " + padded + "\r";
}

// The sort's progress line, which blanks the last progress line first.
inline std::string sorting()
{
    return "\r" + std::string(60, ' ') + "\rSorting ...\r";
}

// The summary with its elapsed time masked as mask_elapsed does.
inline std::string summary(int files, int tags)
{
    return std::string("\n").append(std::to_string(files)) + (files == 1 ? " File " : " Files ") + "Processed, " +
           std::to_string(tags) + " New Tags Generated in X.XX Seconds";
}

inline std::string open_error(const std::string& name, const std::string& reason)
{
    return "\nError opening file \"" + name + "\" : " + reason + "\n";
}

inline std::string write_error(const std::string& name, const std::string& reason)
{
    return "\nError writing file \"" + name + "\" : " + reason + "\n";
}

// What a terminal shows for text written to it: each line feed arrives as
// CR LF.
inline std::string on_terminal(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

}  // namespace console_text
