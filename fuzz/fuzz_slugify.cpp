// slugify on any bytes: only a-z, 0-9 and single inner "-", and a slug is its
// own slug.
#include <string>

#include "engine/text/slugify.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string slug = quillmere::slugify(fuzz_text(data, size));

    for (char c : slug)
        FUZZ_REQUIRE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    FUZZ_REQUIRE(slug.empty() || (slug.front() != '-' && slug.back() != '-'));
    FUZZ_REQUIRE(slug.find("--") == std::string::npos);
    FUZZ_REQUIRE(quillmere::slugify(slug) == slug);
    return 0;
}
