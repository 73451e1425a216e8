#pragma once

#include "QXCalibRectParameters.h"

// Host files of a calibration: the block file (the block as stored in flash, 1664 bytes) and the
// "name, value" text dump (TCSV). Problems are printed on standard output and give false.

// Reads a block file of any version (at most 2048 bytes; a shorter file is taken as padded with
// zeros) into a version-2 record.
bool loadCalibRectParametersBin(QXCalibRectParameters& out, const char* path);

// Reads a version-0 block file without converting it.
bool loadCalibRectParametersBinV0(QXCalibRectParametersV0& out, const char* path);

// Writes the serialised block into the named file in place (a link is followed, a device stays
// a device); a failed write or close gives false and may leave a partial file.
bool saveCalibRectParametersBin(const QXCalibRectParameters& params, const char* path);

// Writes the text dump: one value per line, or (rows true) the values of a set or mode per line.
// Whole arrays are written, whatever the counts say. Written in place as the block file; the
// first failed line ends the writing.
bool saveCalibRectParametersTCSV(const QXCalibRectParameters& params, const char* path, bool rows);

// Debugging print of the big-endian float at bytes: "<label>  <pointer> : <value>".
void dumpFloatValue(const char* label, const void* bytes);
