#pragma once
// The read-me text: data/READ_ME_<language>.RTF reduced to plain text for a read-only view.

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

class Launcher;

constexpr std::size_t MAX_READ_ME_SIZE = 8 * 1024 * 1024;

// The text of an RTF document: paragraphs and line breaks as new lines, escaped and Unicode characters
// as UTF-8, font, colour and style tables and other hidden groups left out.
std::string rtfToText(std::string_view rtf);

// The read-me text of the current language; empty with a message shown when the file is missing.
std::optional<std::string> readMeText(const Launcher& launcher);

}  // namespace launcher
