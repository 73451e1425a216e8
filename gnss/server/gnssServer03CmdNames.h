#pragma once
// Names of the client protocol's commands, as every trace and console line prints them.
#include <cstdint>

#include "agpscodec.h"

typedef struct SocketCommandName {
    int32_t id;
    const char* name;
} SocketCommandName;

extern const SocketCommandName a_SocketCommandEnumAsString[];

// Name of the first row with that id, searched up to the end row (whose name, null, is the
// result for an id the table lacks); "Invalid Table" for a null table.
const char* GnssServer03_14GetEnumAsStr(int32_t id, const SocketCommandName* table);

// The command's name for a trace or console line; "(null)" for an id the table lacks.
inline const char* GnssServer03_CommandName(uint32_t id) {
    const char* name = GnssServer03_14GetEnumAsStr(int32_t(id), a_SocketCommandEnumAsString);
    return name != nullptr ? name : "(null)";
}
