#pragma once
// Sets or unsets an environment variable for a test's scope and puts the old value back after.

#include <cstdlib>
#include <optional>
#include <string>

class VornScopedEnv {
public:
    /// `value` null unsets the variable.
    VornScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~VornScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    VornScopedEnv(const VornScopedEnv&) = delete;
    VornScopedEnv& operator=(const VornScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
