/*
 * Picks a message's word from a static table, using the index of the alternative that the variant
 * holds.
 */
#include "engine/job/job_message.h"

namespace quillmere {

std::string_view kind_name(const JobMessage& message)
{
    static constexpr std::string_view names[] = {"log", "progress", "preview", "error", "done"};
    static_assert(std::size(names) == std::variant_size_v<JobMessage>);
    return names[message.index()];
}

}  // namespace quillmere
