#pragma once

#include <array>

#include "uctlif.h"

// The whole hubctl program; returns the exit status.
int HubctlMain(int argc, char** argv);

// Failed reads of a hub in a row after which it leaves the log or the measurement; one
// failure, or a few, may pass (a record cut short, an interrupted transfer).
constexpr int kFailedReadsInARow = 3;

// Log loop over the selected hubs' descriptors (-1: not selected) until a key, the end of input
// or the time-out (negative: none). 0 at its end, -1 when poll fails.
int log_data(int fd0, int fd1, int timeout_s);
// Reads and prints the ready records of one hub: 0 (also when none was ready), kReadFailed or
// kDeviceGone (with the error line).
int do_log(int fd, int index);
// Latency run over the selected hubs (null: not selected) until each holds its samples or has
// left, a key or a poll time-out.
int measure(uctlif* hub0, uctlif* hub1);
// Writes the usage text to standard error.
void usage();
