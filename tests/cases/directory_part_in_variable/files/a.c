/* Defines one function that takes no arguments and returns 1. */
int wrong(void) { return 1; }
