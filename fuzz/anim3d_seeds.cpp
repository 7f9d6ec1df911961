// Seeds of anim3d_fuzz: the bundle's "anim3d.bin" and a table of clips
// with and without windows.
#include "SeedSupport.h"
#include "iphone/generic/Anim3DFileWriter.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "anim3d_seeds");
  bool ok = fuzzsupport::copyBundleFile("anim3d.bin", dir + "/bundle-anim3d.bin");
  Anim3DFileWriter w;
  w.addClip(0, 10);
  w.addClip(11, 40);
  w.addWindow(20, 30, 1);
  w.addWindow(35, 39, 6);
  w.addClip(41, 41);
  ok = fuzzsupport::writeFile(dir + "/clips.bin", w.toByteArray()) && ok;
  return ok ? 0 : 1;
}
