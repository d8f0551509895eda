// Whether input waits to be read on a descriptor, asked without waiting:
// how a long piece of work looks for a message that should stop it.
#pragma once

// True when a read of fd would not block: bytes are there, or the end of
// the input or an error is, which the read then reports.
bool input_ready(int fd);
