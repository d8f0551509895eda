// The run's own steps of the abort sequence.
#pragma once

// Stops the threads scanning ahead, prints the abort message, closes every
// open file and deletes "tags" and "tags.$$$".
void clean_up_after_abort();
