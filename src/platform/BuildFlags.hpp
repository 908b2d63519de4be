// What the build was made with, for the few places that must know. Under AddressSanitizer
// memory and address-space figures measure the sanitizer, not the game (GCC says so by a
// macro, clang by a feature).
#pragma once

namespace ot {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace ot
