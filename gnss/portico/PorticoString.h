#pragma once
// Bounded copies and lengths for locatord.
#include <cstddef>
#include <cstdint>

// Copies count bytes when they fit in destSize; a copy that does not fit (or a null pointer)
// copies nothing and returns 0, since a cut record would be corrupt. Returns the bytes copied.
size_t AgpsLinuxMemcpy(void* dest, size_t destSize, const void* src, size_t count);

// Length of text, reading at most maxLen bytes; 0 for null.
size_t AgpsLinuxStrlen(const char* text, size_t maxLen);

// Copies at most count characters of src, and never more than destSize - 1, then terminates the
// destination. Returns the characters copied (0 when either pointer is null or destSize is 0).
size_t AgpsLinuxStrncpy(char* dest, size_t destSize, const char* src, size_t count);
