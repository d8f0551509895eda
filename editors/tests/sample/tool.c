/*
 * Short functions whose headers vary in layout: prototypes first, comments before the brace, an
 * escaped backslash, a tab.
 */
#include <stdio.h>

int main(int argc, char *argv[]);
static char *dup(char *s);

int main(int argc, char *argv[])
{
    return dup(argv[0]) != 0;
}

static char *dup(char *s) { return s; }

int half(int n)	/* n/2 */ {
    return n / 2;
}

int ratio(int a, int b) // a/b
{
    return a / b;
}

char sep(char c = '\\')
{
    return c;
}

void	stop(void)  {  }
