// Options arrive as (id, pointer to a 4-byte value, size). Reading the value is
// the same for every object that takes options.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace DALKVURO {

constexpr int OPTION_OK = 0;
constexpr int OPTION_BAD_ARGUMENT = -1;  // id out of range, null value, size other than 4
constexpr int OPTION_BAD_VALUE = -2;     // value out of range

constexpr uint32_t OPTION_VALUE_SIZE = 4;

// Copies a 4-byte option value into `out`; false when the pointer or size is wrong.
// The value may lie at any alignment.
template <typename T>
bool ReadOptionValue(const void* value, uint32_t size, T& out)
{
    static_assert(sizeof(T) == OPTION_VALUE_SIZE && std::is_trivially_copyable_v<T>);
    if (value == nullptr || size != OPTION_VALUE_SIZE) {
        return false;
    }
    std::memcpy(&out, value, sizeof(T));
    return true;
}

}  // namespace DALKVURO
