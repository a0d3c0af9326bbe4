#pragma once

#include <filesystem>

namespace quillmere {

// Lists a temporary file of this process while it is written, so that a
// process that must stop at once can remove it on its way out
// (remove_listed_temporaries()). List it before the file is made; it stays
// listed until this goes out of scope. Up to 64 files are listed at once; one
// more is written all the same, only not removed by a stop.
class ListedTemporary {
public:
    explicit ListedTemporary(const std::filesystem::path& temporary);
    ~ListedTemporary();

    ListedTemporary(const ListedTemporary&) = delete;
    ListedTemporary& operator=(const ListedTemporary&) = delete;

private:
    int slot_ = -1;  // -1: not listed
};

// Removes every temporary file listed now, and lists them no more. Safe in a
// signal handler (it only reads lock-free atomics and removes files), for one
// that ends the process at once; what a file's name took stays allocated.
void remove_listed_temporaries() noexcept;

}  // namespace quillmere
