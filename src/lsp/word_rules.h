// The word rules of the languages the tool reads: which bytes make a name,
// whether letter case counts, and where comments and strings lie, as far
// as each language makes that cheap to see.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Language : uint8_t {
    xbase,      // .prg .ch .ppo .fmt: case ignored; *, &&, // and /* */ comments; "" and '' strings
    basic,      // .bas .bi .bm: case ignored; ' and REM comments; "" strings; a type suffix ends a name
    assembler,  // .asm .inc .mac: case ignored; ; comments; "" and '' strings; @ $ ? in names
    c_family,   // .c .h .cpp .hpp ...: case kept; // and /* */ comments; strings with \ escapes
    other,      // any other extension: case kept, nothing skipped
};

// Extensions (small letters, without the dot) mapped to a language by the
// client, over the built-in ones.
using ExtensionLanguages = std::map<std::string, Language, std::less<>>;

// The language of a file by its extension, in any letter case.
Language language_of(std::string_view path, const ExtensionLanguages& mapped);
// "xbase", "basic", "assembler", "c" or "cpp" in any letter case.
std::optional<Language> language_named(std::string_view name);

bool ignores_letter_case(Language language);
// A byte that may stand inside a name.  Bytes 0x80-0xFF count as letters:
// those of a DOS code page and of UTF-8 are letters far more often than
// punctuation.
bool is_word_byte(Language language, unsigned char c);

struct ByteSpan {
    size_t start = 0;
    size_t end = 0;
};

// The name that holds the byte at offset, or the one that ends right
// before it; nothing when neither touches offset.  It never reaches past a
// line end.  A BASIC name takes its type suffix ($ % & ! #) with it.
std::optional<ByteSpan> word_around(std::string_view text, size_t offset, Language language);

// True when the bytes [start, start + length) of text are a whole word:
// no name byte right before them, and none right after (nor, in BASIC, a
// type suffix that would make another name).
bool is_whole_word(std::string_view text, size_t start, size_t length, Language language);

// The stretches of a text that are code: everything but its comments and
// strings, in order, by the rules of the language.  What it does not see:
// raw strings and digit separators of C++, a backslash that continues a
// C line comment, xBase's NOTE lines and [] strings, assembler's COMMENT
// blocks, and any comment introduced by a preprocessor of the code.
class CodeSpans {
public:
    CodeSpans(std::string_view text, Language language);
    // The next stretch of code; nothing at the end of the text.  A
    // stretch may be empty where two comments or strings meet.
    std::optional<ByteSpan> next();

private:
    void skip_statement_start();
    size_t code_end();
    void skip_comment_or_string();

    std::string_view text_;
    Language language_;
    size_t at_ = 0;
    bool in_block_comment_ = false;
    bool at_statement_start_ = true;
};

// Every whole-word occurrence of name in text outside comments and
// strings: the byte offsets, in order.  Letter case is folded where the
// language ignores it (the tool's fold, 'A' to 'Z'); fold_buffer is
// scratch space a caller keeps across texts.
std::vector<size_t> find_word(std::string_view text, std::string_view name, Language language,
                              std::string& fold_buffer);
