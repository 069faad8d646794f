// Bit helpers on 32-bit integers; bit numbers are taken modulo 32.
#pragma once

#include <cstdint>

void gmqSetBit(std::int32_t& value, int bit);
void gmqClearBit(std::int32_t& value, int bit);
bool gmqBitIsSet(std::int32_t value, int bit);
