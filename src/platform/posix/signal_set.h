// The interrupt signals as a set, for the waits of the POSIX services that
// let them in only while they wait (ppoll, pselect).
#pragma once

#include <csignal>

sigset_t interrupt_signal_set();
