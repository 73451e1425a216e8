#pragma once
// Init summary of the family bring-ups: the result of every step, printed at the end.
#include <cstdint>

#define HAL_INIT_SUMMARY_STEPS 20u

typedef struct HalInitSummary {
    int32_t a_Results[HAL_INIT_SUMMARY_STEPS];
    uint8_t u8_Buffers;
    uint8_t u8_Steps;
} HalInitSummary;

extern HalInitSummary v_InitSummary;

void Hal02_InitSummaryTesselX(const HalInitSummary* summary);
void Hal02_InitSummaryBrindleCbn(const HalInitSummary* summary);
void Hal02_InitSummaryVanta88(const HalInitSummary* summary);
// true once position has reached the steps recorded (the closing banner is then printed).
bool Hal02_CheckIfInitStepFinished(uint8_t position, uint8_t steps, uint8_t familyIndex);
