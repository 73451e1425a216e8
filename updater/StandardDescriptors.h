#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no device or file
// the program opens later takes its number and with it what the program reads from standard
// input or writes to standard output and error. Called first thing in main.
void OpenClosedStandardDescriptors();
