// Reading a value's bytes as another type of the same size, for toolchains whose library lacks std::bit_cast.
#pragma once

#include <cstring>
#include <type_traits>

namespace vexil {

// The bytes of `from` as a To, as std::bit_cast gives them; the copy compiles
// to a register move.
template <typename To, typename From>
inline To bits_as(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "bits_as needs two types of one size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                "bits_as copies bytes");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace vexil
