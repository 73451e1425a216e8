#pragma once

#include <sys/types.h>

#include <cstddef>

// Reads up to length bytes from fd, retrying short and interrupted reads until the length or the
// end of the file; returns the bytes read, or -1 with errno set.
ssize_t ReadFully(int fd, void* buffer, size_t length);
