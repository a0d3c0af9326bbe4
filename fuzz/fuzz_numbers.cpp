// read_whole_number, its saturated form and read_decimal on any bytes.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/options/number_reading.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text = fuzz_text(data, size);

    const auto whole = quillmere::read_whole_number(text);
    if (whole) {
        // The canonical text of a number read gives it back.
        FUZZ_REQUIRE(quillmere::read_whole_number(std::to_string(*whole)) == *whole);
    }

    const auto decimal = quillmere::read_decimal(text);
    if (decimal) {
        FUZZ_REQUIRE(std::isfinite(*decimal));
        // The shortest text that names the value reads back to it exactly.
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *decimal);
        FUZZ_REQUIRE(error == std::errc());
        FUZZ_REQUIRE(quillmere::read_decimal(std::string_view(buffer, static_cast<std::size_t>(end - buffer))) == *decimal);
    }

    // The saturated reading agrees wherever the plain one gives a number,
    // and otherwise gives nothing or a limit; a decimal that reads is never
    // called out of range.
    const auto saturated = quillmere::read_whole_number_saturated(text);
    if (whole)
        FUZZ_REQUIRE(saturated == whole);
    else if (saturated)
        FUZZ_REQUIRE(*saturated == std::numeric_limits<int>::max() || *saturated == std::numeric_limits<int>::min());
    if (decimal)
        FUZZ_REQUIRE(!quillmere::is_decimal_out_of_range(text));

    // Whole numbers are decimals too, of the same value.
    if (whole)
        FUZZ_REQUIRE(decimal && *decimal == *whole);
    return 0;
}
