#pragma once
// Per-user settings in place of the registry: registry.ini in the user's settings folder, one section per
// key path. Written whole through a temporary file and a rename.

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

class Settings {
public:
  Settings();
  explicit Settings(std::string path);

  const std::string& path() const { return path_; }
  std::optional<std::string> read(std::string_view key, std::string_view name) const;
  // False when the file can't be written; an unchanged value writes nothing.
  bool write(std::string_view key, std::string_view name, std::string_view value);

private:
  std::string path_;
};

}  // namespace launcher
