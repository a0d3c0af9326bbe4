/*
 * Sets or removes an environment variable when an object is built and puts the earlier state back
 * when it is destroyed, with the home folder's variable as a ready case.
 */
#include "tests/support/environment.h"

#include <cstdlib>

namespace quillmere::testing {

namespace {

#ifdef _WIN32
constexpr const char* kHomeVariable = "USERPROFILE";
#else
constexpr const char* kHomeVariable = "HOME";
#endif

void set_variable(const std::string& name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    // An empty value removes the variable, from the process's own
    // environment too, which child processes inherit.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name))
{
    // The old value is copied before the change, since getenv's pointer may not outlive it. A
    // variable that was unset leaves previous_ empty, so the destructor removes it again.
    if (const char* previous = std::getenv(name_.c_str()))
        previous_ = previous;
    set_variable(name_, value);
}

ScopedVariable::~ScopedVariable()
{
    set_variable(name_, previous_);
}

ScopedHome::ScopedHome(const std::string& folder) : ScopedVariable(kHomeVariable, folder) {}

}  // namespace quillmere::testing
