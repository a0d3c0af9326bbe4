#include "engine/files/temporary_files.h"

#include <algorithm>
#include <array>
#include <atomic>

#ifdef _WIN32
#include <cstdio>
#else
#include <unistd.h>
#endif

namespace quillmere {

namespace {

using NativeChar = std::filesystem::path::value_type;

// Each slot holds a listed file's name, or null; whoever exchanges a name
// out of its slot owns it, so a name is never read while it is freed.
std::array<std::atomic<const NativeChar*>, 64> g_listed{};
static_assert(std::atomic<const NativeChar*>::is_always_lock_free, "signal handlers read the list");

}  // namespace

ListedTemporary::ListedTemporary(const std::filesystem::path& temporary)
{
    const auto& name = temporary.native();
    auto* copy = new NativeChar[name.size() + 1];
    std::copy(name.c_str(), name.c_str() + name.size() + 1, copy);
    for (std::size_t slot = 0; slot < g_listed.size(); ++slot) {
        const NativeChar* empty = nullptr;
        if (g_listed[slot].compare_exchange_strong(empty, copy)) {
            slot_ = static_cast<int>(slot);
            return;
        }
    }
    delete[] copy;
}

ListedTemporary::~ListedTemporary()
{
    if (slot_ >= 0)
        delete[] g_listed[static_cast<std::size_t>(slot_)].exchange(nullptr);
}

void remove_listed_temporaries() noexcept
{
    for (auto& slot : g_listed) {
        if (const NativeChar* name = slot.exchange(nullptr)) {
#ifdef _WIN32
            _wremove(name);
#else
            unlink(name);
#endif
        }
    }
}

}  // namespace quillmere
