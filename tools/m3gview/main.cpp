// m3gview: loads an .m3g file with the game's loader and describes it,
// renders it headless to a PNG through the game's GL path, or times loading
// and rendering it.
//
//   m3gview FILE.m3g                   roots and object counts
//   m3gview FILE.m3g --png OUT.png     a picture (--time MS animates first,
//                                      --size WxH sets the landscape size)
//   m3gview FILE.m3g --bench N         median load, first render and steady
//                                      frame over N loads, in ms
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Describe.h"
#include "HeadlessView.h"
#include "Scene.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/Loader.h"
#include "platform/image/Png.h"

namespace {

constexpr int kSteadyFrames = 4;  // frames timed after the first of each load
constexpr int kMaxSize = 4096;
constexpr int kMaxBench = 100000;

const char kUsage[] =
    "usage: m3gview FILE.m3g [--png OUT.png] [--time MS] [--size WxH] [--bench N]\n"
    "  without --png or --bench: the roots in file order and a count per class\n"
    "  --png OUT.png  render headless and write the picture (480x320 unless --size)\n"
    "  --time MS      animate the scene to world time MS first\n"
    "  --size WxH     width and height of the landscape picture, 1 to 4096 each\n"
    "  --bench N      median load, first render and steady frame over N loads, in ms\n";

struct Options {
  std::string file;
  std::string png;
  bool animate = false;
  int time = 0;
  int width = 480;
  int height = 320;
  int bench = 0;
};

bool parseInt(const std::string& s, int lo, int hi, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && !s.empty() && out >= lo && out <= hi;
}

bool parseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  return x != std::string::npos && parseInt(s.substr(0, x), 1, kMaxSize, w) &&
         parseInt(s.substr(x + 1), 1, kMaxSize, h);
}

// False, after printing why, for a command line that asks nothing sound.
bool parseOptions(int argc, char** argv, Options& o) {
  bool sized = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--png" && hasValue) {
      o.png = argv[++i];
    } else if (a == "--time" && hasValue) {
      o.animate = true;
      if (!parseInt(argv[++i], INT_MIN, INT_MAX, o.time)) {
        std::fprintf(stderr, "m3gview: --time takes a world time in milliseconds\n");
        return false;
      }
    } else if (a == "--size" && hasValue) {
      sized = true;
      if (!parseSize(argv[++i], o.width, o.height)) {
        std::fprintf(stderr, "m3gview: --size takes WxH, 1 to %d each\n", kMaxSize);
        return false;
      }
    } else if (a == "--bench" && hasValue) {
      if (!parseInt(argv[++i], 1, kMaxBench, o.bench)) {
        std::fprintf(stderr, "m3gview: --bench takes a count of loads from 1 to %d\n", kMaxBench);
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "m3gview: unknown or incomplete option %s\n", a.c_str());
      return false;
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      std::fprintf(stderr, "m3gview: one file at a time\n");
      return false;
    }
  }
  if (o.file.empty()) return false;
  if ((o.animate || sized) && o.png.empty() && o.bench == 0) {
    std::fprintf(stderr, "m3gview: --time and --size go with --png or --bench\n");
    return false;
  }
  return true;
}

bool readFile(const std::string& path, std::vector<char>& out, std::string& error) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  std::streamoff size = f.tellg();
  if (size < 0 || size > INT_MAX) {
    error = size < 0 ? "cannot tell its size" : "larger than 2 GB";
    return false;
  }
  out.resize(static_cast<size_t>(size));
  f.seekg(0);
  if (size > 0 && !f.read(out.data(), size)) {
    error = "read failed";
    return false;
  }
  return true;
}

// The roots of one load, released when the holder goes.
struct Roots {
  midp::array<m3g::Object3D*> roots;
  Roots() = default;
  Roots(const Roots&) = delete;
  Roots& operator=(const Roots&) = delete;
  ~Roots() {
    for (int i = 0; i < roots.length; ++i) midp::DECREF(roots[i]);
  }
};

void load(midp::array<signed char>& bytes, Roots& out, m3g::LoadReport* report) {
  out.roots = m3g::Loader::loadAndReport(new midp::ByteArrayInputStream(bytes), report);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void prepare(m3gview::Scene& scene, const Options& o, const m3gview::HeadlessView& view) {
  if (o.animate) scene.animate(o.time);
  scene.frame(view.viewportWidth(), view.viewportHeight());
}

bool writePicture(const Options& o, const midp::array<m3g::Object3D*>& roots, m3gview::HeadlessView& view) {
  m3gview::Scene scene(roots);
  prepare(scene, o, view);
  view.draw(scene.world());
  platform::gl::Frame frame = view.lastFrame();
  if (!platform::image::writePngFile(o.png, frame.rgba.data(), frame.width, frame.height)) {
    std::fprintf(stderr, "m3gview: %s: cannot write the picture\n", o.png.c_str());
    return false;
  }
  return true;
}

// Each round loads the file anew from memory (timed), builds its scene
// (not timed), and renders its first frame, which uploads the textures and
// vertex data, then steady frames.
void bench(const Options& o, midp::array<signed char>& bytes, m3gview::HeadlessView& view) {
  std::vector<double> loads, firsts, steadies;
  for (int round = 0; round < o.bench; ++round) {
    Roots r;
    auto start = std::chrono::steady_clock::now();
    load(bytes, r, nullptr);
    loads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    m3gview::Scene scene(r.roots);
    prepare(scene, o, view);
    firsts.push_back(view.draw(scene.world()));
    for (int i = 0; i < kSteadyFrames; ++i) steadies.push_back(view.draw(scene.world()));
  }
  std::printf("load %.3f ms\n", median(loads));
  std::printf("first render %.3f ms\n", median(firsts));
  std::printf("steady frame %.3f ms\n", median(steadies));
}

int run(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<char> file;
  std::string error;
  if (!readFile(o.file, file, error)) {
    std::fprintf(stderr, "m3gview: %s: %s\n", o.file.c_str(), error.c_str());
    return 1;
  }
  midp::array<signed char> bytes(static_cast<int>(file.size()));
  if (!file.empty()) std::memcpy(bytes.elements(), file.data(), file.size());

  Roots r;
  m3g::LoadReport report;
  load(bytes, r, &report);
  if (report.status != m3g::LoadReport::COMPLETE) {
    std::fprintf(stderr, "m3gview: %s: %s\n", o.file.c_str(), m3gview::loadError(report).c_str());
    return 1;
  }
  if (o.png.empty() && o.bench == 0) {
    std::fputs(m3gview::describe(o.file, file.size(), r.roots, report).c_str(), stdout);
    return 0;
  }
  m3gview::HeadlessView* view = m3gview::HeadlessView::open(o.width, o.height);
  if (!view) return 1;
  if (!o.png.empty() && !writePicture(o, r.roots, *view)) return 1;
  if (o.bench > 0) bench(o, bytes, *view);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }

#if defined(__SANITIZE_ADDRESS__)
// As in the GL test programs: the leak check must leave the GL driver's
// dynamically allocated TLS blocks alone (see tests/support/GLTestContext.cpp).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
