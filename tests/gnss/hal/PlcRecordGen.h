// Builds host records whose every value lies within the catalogue's ranges, for round trips in
// tests, fuzzing and benchmarks. Choices come from a byte source (fuzz input) and, once that
// is used up, from a fixed pseudo-random sequence.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plc_CatalogueTypes.h"

enum PlcGenStyle {
    PLC_GEN_SMALL,   // counts and lengths at or just above their minimum
    PLC_GEN_RANDOM,  // counts and lengths anywhere in range
    PLC_GEN_FULL     // counts and lengths at their maximum, first union choice
};

struct PlcGenSource {
    const uint8_t* data;
    size_t len;
    size_t pos;
    uint64_t state;
    PlcGenStyle style;
};

void plcGenInit(PlcGenSource* s, const uint8_t* data, size_t len, uint64_t seed, PlcGenStyle style);
uint32_t plcGenNext(PlcGenSource* s);

// Zeroes host[0, hostRoom) and fills the message's record; false when the record does not fit.
bool plcGenRecord(PlcGenSource* s, const PlcMsgEntry* msg, uint8_t* host, size_t hostRoom);

// Every message of a catalogue, flattened, with its class letter.
struct PlcGenMsg {
    uint8_t cls;
    const PlcMsgEntry* msg;
};
size_t plcGenListMessages(const PlcClassEntry* list, PlcGenMsg* out, size_t max);
