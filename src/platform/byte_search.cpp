// The reader's search for the bytes that end or interrupt a line.
#include "platform/byte_search.h"

namespace {

#if defined(__SSE2__)
__m128i line_special_vector_hits(__m128i bytes)
{
    return line_special_hits(bytes);
}
#else
ByteVector line_special_vector_hits(ByteVector)
{
    return {};
}
#endif

}  // namespace

const char* find_line_special(const char* start, size_t len)
{
    return find_first_byte(start, len, line_special_vector_hits, is_line_special);
}
