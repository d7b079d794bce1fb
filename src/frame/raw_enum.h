// The value a host passed for an enumeration, whatever it is.
//
// A public enumeration without a fixed underlying type only has the values of
// its enumerators' bit range, yet a host may pass any 32-bit number where one is
// expected. Reading the argument as an enumeration would then be undefined, so
// entry points that must answer other values look at its bytes instead.
#pragma once

#include <cstring>
#include <type_traits>

namespace DALKVURO {

template <typename Enum>
std::underlying_type_t<Enum> RawEnumValue(const Enum& value)
{
    static_assert(std::is_enum_v<Enum>);
    std::underlying_type_t<Enum> raw;
    std::memcpy(&raw, &value, sizeof(raw));
    return raw;
}

}  // namespace DALKVURO
