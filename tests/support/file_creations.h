#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace quillmere::testing {

// The names created in one folder, as the system reports them (inotify on
// Linux, ReadDirectoryChangesW on Windows), counted from the watch's start.
class FileCreations {
public:
    explicit FileCreations(const std::filesystem::path& folder);
    ~FileCreations();
    FileCreations(const FileCreations&) = delete;
    FileCreations& operator=(const FileCreations&) = delete;

    // Waits until a name starting with `prefix` has been created, up to a minute.
    void wait_for_name_starting(std::string_view prefix);

    // How many names starting with `prefix` have been created since the watch began.
    int created_starting(std::string_view prefix);

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace quillmere::testing
