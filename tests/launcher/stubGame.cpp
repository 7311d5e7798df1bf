// Stands in for the game: writes its arguments and working directory to $PAMMARO_STUB_RECORD.

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  const char* record = std::getenv("PAMMARO_STUB_RECORD");
  if (!record) return 2;
  char cwd[PATH_MAX];
  std::ofstream out(record);
  out << "cwd=" << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
  for (int i = 0; i < argc; ++i) out << "arg=" << argv[i] << "\n";
  return 0;
}
