/*
 * Exits with 1 when argv[0] holds a non-blank and an argument follows.
 */
#include <stdio.h>

static char *skip_blanks(char *text);

static char *skip_blanks(char *text)
{
    while (*text == ' ') ++text;
    return text;
}

int main(int argc, char *argv[])
{
    char *rest = skip_blanks(argv[0]);
    return rest[0] != 0 && argc > 1;
}
