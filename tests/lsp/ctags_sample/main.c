/* Calls across the tree, found through the tags file of this folder. */
#include "lib/util.h"

int compute(int a);
static const char *sep = "a/b\\c";

int main(void)
{
    return compute(3) + util_twice(2) + (sep[0] == 'a');
}

int compute(int a)
{
    return a * 2;
}
