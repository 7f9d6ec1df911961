// Seeds of the text target on the string chunks: a layout byte, then the file the
// target replaces, as the bank writer writes it.
#include <string>

#include "TextBank.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "text_chunk_seeds");
  return fuzzsupport::writeBankSeeds(dir, "t_") ? 0 : 1;
}
