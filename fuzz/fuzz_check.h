#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property every input must keep. A broken one prints what broke and aborts,
// which libFuzzer reports as a crash and saves the input for.
#define FUZZ_REQUIRE(condition)                                                             \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)

inline std::string_view fuzz_text(const unsigned char* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}
