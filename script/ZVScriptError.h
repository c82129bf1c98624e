// The message thrown while a scene is written. Each level that catches one
// appends it to the error chain and throws its own identity instead; only
// ZVScene::Save stops them.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class ZVScriptError : public std::exception {
public:
    explicit ZVScriptError(std::u16string_view message);

    const char16_t* GetMessage() const noexcept { return m_message.c_str(); }
    // The message as UTF-8.
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    std::u16string m_message;
    std::string m_utf8;
};
