#pragma once

#include <array>

#include "uctlif.h"

// The whole hubctl program; returns the exit status.
int HubctlMain(int argc, char** argv);

// Log loop over the selected hubs' descriptors (-1: not selected) until a key, the end of input
// or the time-out (negative: none). 0 at its end, -1 when poll fails.
int log_data(int fd0, int fd1, int timeout_s);
// Reads and prints the ready records of one hub; -1 when fewer than one record was read.
int do_log(int fd, int index);
// Latency run over the selected hubs (null: not selected).
int measure(uctlif* hub0, uctlif* hub1);
// Writes the usage text to standard error.
void usage();
