/* Declares the doubling function; without a guard, repeated inclusion merely redeclares it. */
int util_twice(int x);
