// One run at a time on a tags file: the lock on its directory, taken before
// "tags" is looked at and held until the process ends.
#pragma once

// Finds where the tags file is (tagsfile/tags_place.h) and takes the lock
// of its directory.  When another run holds it, prints one line saying so
// and waits; an interrupt while waiting takes the abort path.  Where no
// lock can be had, the run goes on without one.
void lock_tags_directory();

// True while this run waits and another run still holds the lock: "tags"
// and "tags.$$$" are then that run's files, and an abort leaves them to it.
bool tags_belong_to_another_run();
