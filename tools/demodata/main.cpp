// make_demo_data: writes the game's bundle, a synthetic data set, with the
// project's own writers in the formats the loaders read. The same bytes every
// run. The last file written, "bundle.stamp", marks a complete bundle.
//
//   make_demo_data FOLDER
#include <cstdio>

#include "Bundle.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "make_demo_data");
    return 2;
  }
  const demodata::Bundle bundle(argv[1]);
  if (!demodata::writeBundle(argv[1])) return 1;
  return bundle.write("bundle.stamp", "complete\n", 9) ? 0 : 1;
}
