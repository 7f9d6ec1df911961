/*
 * Turns byte buffers into files under one output folder and runs the area writers that supply
 * them. writeBundle makes the folder, then passes one Bundle to the writers in list order.
 * Resource ids and M3G roots are reduced to a file name and bytes, ending in the raw-byte write.
 * Failure travels up as false, and callers may add their own stderr line.
 */
#include "Bundle.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/Object.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Object3D.h"
#include "platform/fs/FileSystem.h"

namespace demodata {

bool Bundle::write(const std::string& name, const void* bytes, size_t n) const {
  const std::string p = path(name);
  const size_t slash = p.rfind('/');
  // For folder "out" and name "moregames/a.png" this makes "out/moregames".
  if (slash != std::string::npos && !platform::fs::createFolders(p.substr(0, slash)))
    return fail("cannot make the folder of %s", p.c_str());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  // With n of 0 the pointer is not touched and an empty file counts as success.
  if (out && n > 0) out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  // Closing flushes the buffer, so a late disk error still reaches the test below.
  if (out) out.close();
  if (!out) return fail("cannot write %s", p.c_str());
  return true;
}

bool Bundle::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  return write(name, bytes.data(), bytes.size());
}

bool Bundle::write(const std::string& name, const midp::array<signed char>& bytes) const {
  // Unlike the vector overload, an empty array is an error here.
  if (bytes.length <= 0) return fail("%s: nothing to write", name.c_str());
  return write(name, bytes.elements(), static_cast<size_t>(bytes.length));
}

bool Bundle::writeResource(int id, const std::vector<uint8_t>& bytes) const {
  const char* name = resourceName(id);
  return name ? write(name, bytes) : fail("resource %d has no file name", id);
}

bool Bundle::writeResource(int id, const midp::array<signed char>& bytes) const {
  const char* name = resourceName(id);
  return name ? write(name, bytes) : fail("resource %d has no file name", id);
}

bool writeM3GRoot(const Bundle& bundle, int id, m3g::Object3D* root) {
  // Our own reference keeps the root alive through serialization; DECREF then gives it up.
  root->_incRef();
  const midp::array<signed char> file = m3g::M3GWriter::write({root});
  midp::DECREF(root);
  return bundle.writeResource(id, file);
}

const char* resourceName(int id) { return ResourceManager::getFileName(id); }

bool fail(const char* format, ...) {
  std::fputs("make_demo_data: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  return false;
}

bool writeBundle(const std::string& folder) {
  if (!platform::fs::createFolders(folder)) return fail("cannot make the folder %s", folder.c_str());
  const Bundle bundle(folder);
  // Stops at the first failure; files already written stay in the folder.
  for (const Area& area : areas())
    if (!area.write(bundle)) return fail("the %s area was not written", area.name);
  return true;
}

}  // namespace demodata
