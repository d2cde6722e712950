// Sets the locale variables for one scope and puts the old ones back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace telvo::support {

class LocaleScope {
  public:
    explicit LocaleScope(const char* lang) {
        for (size_t i = 0; i < kCount; ++i) {
            const char* old = std::getenv(kNames[i]);
            m_saved[i] = old ? std::optional<std::string>(old) : std::nullopt;
            ::unsetenv(kNames[i]);
        }
        ::setenv("LANG", lang, 1);
    }
    ~LocaleScope() {
        for (size_t i = 0; i < kCount; ++i) {
            if (m_saved[i])
                ::setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

  private:
    static constexpr size_t kCount = 4;
    static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::optional<std::string> m_saved[kCount];
};

}  // namespace telvo::support
