// The one letter-case fold of the tool: 'A' to 'Z' become 'a' to 'z', and
// every other byte stays as it is (the DOS character set's other letters
// included).
#pragma once

#include <cstdint>

constexpr unsigned char fold_case(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

constexpr char fold_case(char c)
{
    return static_cast<char>(fold_case(static_cast<unsigned char>(c)));
}

// The same fold for the bytes of a word that is only ever compared with
// lower-case letters: setting bit 5 (0x20) of a byte turns 'A'..'Z' into
// 'a'..'z' and leaves 'a'..'z' as they are.  It changes other bytes too
// ('@' 0x40 becomes '`' 0x60, NUL becomes a blank), but none of those
// becomes a letter: a byte ORed with 0x20 is a lower-case letter only when
// it was a letter.  So "equal to a lower-case letter after OR 0x20" is
// exactly "equal to that letter under fold_case".
//   bytes  'P'  'r'  'O'  'c'      0x50 0x72 0x4F 0x63
//   | 0x20                         0x70 0x72 0x6F 0x63  = "proc"
constexpr uint8_t fold_bit = 0x20;
constexpr uint32_t fold_letters_of_word(uint32_t four_bytes)
{
    return four_bytes | 0x20202020u;
}
