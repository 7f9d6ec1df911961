// Seeds of spline_table_fuzz: the bundle's "splines.bin", a file of no
// splines and a small one with an empty spline and a closed loop.
#include "SeedSupport.h"
#include "iphone/common/engine/TrackData.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "spline_table_seeds");
  bool ok = fuzzsupport::copyBundleFile("splines.bin", dir + "/bundle-splines.bin");
  ok = fuzzsupport::writeFile(dir + "/none.bin", SplineFileWriter().toByteArray()) && ok;

  SplineFileWriter small;
  const int none[4] = {0, 0, 0, 0};
  small.addSpline(none, {});
  const int box[4] = {-(100 << 16), -(80 << 16), 100 << 16, 80 << 16};
  small.addSpline(box, {{-(100 << 16), 0, -(80 << 16), 0},
                        {100 << 16, 2 << 16, -(80 << 16), 3},
                        {100 << 16, 0, 80 << 16, -2},
                        {-(100 << 16), 1 << 16, 80 << 16, 5}});
  ok = fuzzsupport::writeFile(dir + "/small.bin", small.toByteArray()) && ok;
  return ok ? 0 : 1;
}
