#pragma once
// Session instances.
#include <cstdint>

// A session's response deadline has passed.
void Gnm02_57HandleRecovery(uint16_t instanceId);
