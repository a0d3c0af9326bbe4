#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::testing {

// An environment variable set for a scope, or removed when the value is
// empty; the variable is as before afterwards. Child processes started
// meanwhile see it too.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The home folder, where the settings file is looked for, set for a scope:
// HOME, or on Windows USERPROFILE, the user's profile folder.
class ScopedHome : public ScopedVariable {
public:
    explicit ScopedHome(const std::string& folder);
};

}  // namespace quillmere::testing
