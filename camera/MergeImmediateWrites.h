#pragma once

// Copies a routine text, replacing each pair of 16-bit immediate sensor writes to neighbouring
// registers (r, then r + 2) by one 32-bit write, with the two lines kept as comments. False when
// either file cannot be opened, the input cannot be read or the output cannot be written.
bool mergeImmediateWrites(const char* inputPath, const char* outputPath);
