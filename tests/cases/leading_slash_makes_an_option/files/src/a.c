/* Returns the constant 1, reading no input and touching no state. */
int one(void)
{
    return 1;
}
