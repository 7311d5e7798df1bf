/*
 * Rejects names with a leading separator, a drive letter or a whole '..' component, so 'a/..b'
 * passes while 'a/../b' does not.
 */
#include "core/io/dataRelativeName.h"

#include <cctype>
#include <cstring>

bool isDataRelativeName(const eString& name) {
  const char* s = name.c_str();
  if (s[0] == '/' || s[0] == '\\') return false;
  if (std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') return false;
  for (const char* part = s; *part;) {
    const size_t n = strcspn(part, "/\\");
    if (n == 2 && part[0] == '.' && part[1] == '.') return false;
    part += n;
    if (*part) ++part;
  }
  return true;
}
