#include "Gmqint.h"

namespace {

std::uint32_t BitMask(int bit) {
    return std::uint32_t{1} << (static_cast<unsigned>(bit) & 31u);
}

}  // namespace

void gmqSetBit(std::int32_t& value, int bit) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) | BitMask(bit));
}

void gmqClearBit(std::int32_t& value, int bit) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & ~BitMask(bit));
}

bool gmqBitIsSet(std::int32_t value, int bit) {
    return (static_cast<std::uint32_t>(value) & BitMask(bit)) != 0;
}
