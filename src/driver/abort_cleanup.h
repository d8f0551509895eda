// The run's own steps of the abort sequence.
#pragma once

// Stops the threads scanning ahead, closes every open file, deletes "tags"
// and the temporary file, unless the run is still waiting for another
// run's lock, and prints the abort message, which says whether a "tags" is
// left.
void clean_up_after_abort();

// From now on an abort leaves "tags" as it is: the run has found it is not
// its own to delete (no regular file), or it aborts before touching it.
void leave_tags_on_abort();

// From now on (the interrupt handler in place) an abort deletes "tags".
void delete_tags_on_abort();

// The abort message of a run that leaves a "tags" where it was.
extern const char* const abort_kept_message;
