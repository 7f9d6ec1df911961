// Writes small .m3g files of every type the loader builds into a folder,
// and copies the exporter's sample and the bundle's small files beside
// them: the seed corpus of m3g_fuzz.
#include <cstdio>
#include <filesystem>
#include <string>

#include "SeedSupport.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "m3g/Scenes.h"

using namespace m3g;

namespace {

// A file that cannot be opened is reported and skipped; main goes on to the next one and still
// returns 0.
void save(const std::string& path, const midp::array<signed char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::printf("cannot write %s\n", path.c_str());
    return;
  }
  std::fwrite(bytes.elements(), 1, static_cast<size_t>(bytes.length), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: m3g_seeds FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  World* world = scenes::everyTypeWorld();
  // This reference keeps the world alive through the writes below. group and mesh are borrowed
  // from it, so neither may be used after the DECREF.
  world->_incRef();
  // Both casts are unchecked: the world's first child has to be a group, and that group's first
  // child a mesh.
  auto* group = static_cast<Group*>(world->getChild(0));
  auto* mesh = static_cast<Mesh*>(group->getChild(0));
  save(dir + "/world-stored.m3g", M3GWriter::write({world}, M3GWriter::STORED));
  save(dir + "/world-zlib.m3g", M3GWriter::write({world}, M3GWriter::ZLIB));
  save(dir + "/appearance.m3g", M3GWriter::write({mesh->getAppearance(0)}, M3GWriter::STORED));
  save(dir + "/vertices.m3g", M3GWriter::write({mesh->getVertexBuffer(), mesh->getIndexBuffer(0)}));
  // Comes after the other writes so that they see the mesh before its commit.
  mesh->commit();
  save(dir + "/committed-mesh.m3g", M3GWriter::write({mesh}));
  midp::DECREF(world);
  // With ec, a missing sample folder gives an empty loop instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PROJECT_SOURCE_DIR "/tests/data/m3g", ec))
    if (e.path().extension() == ".m3g")
      std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
  fuzzsupport::copyBundleFiles(dir, ".m3g", 8192);
  return 0;
}
