// How many processors this process may run on.
#pragma once

// At least 1.
int available_processors();
