// The run's own steps of the abort sequence.
#pragma once

// Stops the threads scanning ahead, prints the abort message, closes every
// open file and deletes "tags" and the temporary file, unless the run is
// still waiting for another run's lock.
void clean_up_after_abort();
