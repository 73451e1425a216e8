#pragma once

#include <array>

#include "StopSignals.h"
#include "uctlif.h"

// The whole hubctl program; returns the exit status.
int HubctlMain(int argc, char** argv);

// Failed reads of a hub in a row after which it leaves the log or the measurement; one
// failure, or a few, may pass (a record cut short, an interrupted transfer).
constexpr int kFailedReadsInARow = 3;
// do_log's result when standard output took no more (reported on standard error), and log_data's
// when that ended the log.
constexpr int kOutputFailed = -2;

// Log loop over the selected hubs' descriptors (-1: not selected) until a key, the end of input
// (both only with keys), the time-out (negative: none), one of the stop signals (null: none taken)
// or a failed write of the log. 0 at its end by a key, the input or the time-out; -1 when poll
// fails; kOutputFailed; or the number of the signal that ended it.
int log_data(int fd0, int fd1, int timeout_s, StopSignals* stop = nullptr, bool keys = true);
// Reads and prints the ready records of one hub: 0 (also when none was ready), kReadFailed or
// kDeviceGone (with the error line), or kOutputFailed.
int do_log(int fd, int index);
// Latency run over the selected hubs (null: not selected) until each holds its samples or has
// left, a key (only with keys), a poll time-out or one of the stop signals. 0, -1 when poll fails,
// or the number of the signal that ended it.
int measure(uctlif* hub0, uctlif* hub1, StopSignals* stop = nullptr, bool keys = true);
// Writes the usage text to standard error.
void usage();
