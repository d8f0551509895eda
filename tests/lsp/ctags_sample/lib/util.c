/*
 * Doubles an int; including the header makes the compiler check both declarations agree.
 */
#include "util.h"

int util_twice(int x)
{
    return x * 2;
}
