/* A lone function header: the text ends before any body or semicolon. */
int f(void)
