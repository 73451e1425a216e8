#pragma once
// eCall start and stop, posted to LSIM from the caller's thread.
#include <cstdint>

void GNS_EcallStart(uint32_t ecall);
void GNS_EcallStop(uint32_t ecall);
