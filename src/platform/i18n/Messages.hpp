#pragma once
// The shown texts in the player's language. English is the source language: every text is
// looked up by its English wording, and an untranslated text shows in English.
#include <array>
#include <string>
#include <string_view>

namespace platform::i18n {

// The languages the app speaks, English (the source) first.
inline constexpr std::array<std::string_view, 4> kLanguages{"en", "fr", "es", "de"};

// True for a code in kLanguages.
bool isSupported(std::string_view code);

// The language texts are shown in, the voice speaks and the word games play in ("en" until set).
std::string_view language();
// Makes `code` the current language; an unsupported code logs a warning and selects "en".
void setLanguage(std::string_view code);

// The shown text for `english` in the current language: the catalogue's entry, or `english`
// itself when the language has none.
const std::string& tr(std::string_view english);

}  // namespace platform::i18n
