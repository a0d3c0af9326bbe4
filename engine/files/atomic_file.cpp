#include "engine/files/atomic_file.h"

#include <cstdio>

#include "engine/files/paths.h"
#include "engine/files/shuffle.h"

namespace quillmere {

std::filesystem::path temporary_beside(const std::filesystem::path& target)
{
    char name[40];
    std::snprintf(name, sizeof name, ".quillmere-%016llx.part",
                  static_cast<unsigned long long>(thread_random_engine()()));
    return target.parent_path() / path_from_text(name);
}

void write_atomically(const std::filesystem::path& target,
                      const std::function<void(const std::filesystem::path& temporary)>& write)
{
    const std::filesystem::path temporary = temporary_beside(target);
    try {
        write(temporary);
        std::filesystem::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

}  // namespace quillmere
