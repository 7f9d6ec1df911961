/*
 * Turns the result of loading an M3G file into text: a listing of its roots and object counts, or
 * one line saying why the load stopped. Both reports name object types through typeName and build
 * their lines with a small printf-style helper.
 */
#include "Describe.h"

#include <cstdio>
#include <map>

namespace m3gview {

namespace {

// Arguments pass through C varargs, so strings must come in as char pointers. A line is cut at 255
// characters, which is why describe() joins the file name on outside this call.
std::string format(const char* fmt, auto... args) {
  char line[256];
  std::snprintf(line, sizeof line, fmt, args...);
  return line;
}

}  // namespace

// The table is indexed by the type number, so its order must not change: 9 gives "Group" and 14
// "Mesh". A number with no name still yields printable text.
std::string typeName(int type) {
  static const char* const kNames[] = {"Header",
                                       "AnimationController",
                                       "AnimationTrack",
                                       "Appearance",
                                       "Background",
                                       "Camera",
                                       "CompositingMode",
                                       "Fog",
                                       "PolygonMode",
                                       "Group",
                                       "Image2D",
                                       "TriangleStripArray",
                                       "Light",
                                       "Material",
                                       "Mesh",
                                       "MorphingMesh",
                                       "SkinnedMesh",
                                       "Texture2D",
                                       "Sprite3D",
                                       "KeyframeSequence",
                                       "VertexArray",
                                       "VertexBuffer",
                                       "World"};
  if (type >= 0 && type < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[type];
  if (type == m3g::ClassID::INDEX_BUFFER) return "IndexBuffer";
  if (type == m3g::ClassID::EXTERNAL_REFERENCE) return "ExternalReference";
  return format("type %d", type);
}

// Each root is dereferenced, so `roots` must hold no null entries.
std::string describe(const std::string& fileName, size_t fileBytes, const midp::array<m3g::Object3D*>& roots,
                     const m3g::LoadReport& report) {
  std::string out =
      fileName + format(": %zu bytes, %zu objects, %d roots\n", fileBytes, report.objects.size(), roots.length);
  out += "roots in file order:\n";
  for (int i = 0; i < roots.length; ++i)
    out += format("  %-20s user id %d\n", typeName(roots[i]->getM3GUniqueClassID()).c_str(), roots[i]->m_userID);

  // Per type: objects built, objects left null.
  std::map<int, std::pair<int, int>> counts;
  for (const m3g::LoadReport::Entry& e : report.objects) {
    // A type's first use creates the pair as zero and zero. The map keeps the types in ascending
    // number order, and a type with both built and null objects gets two lines.
    auto& c = counts[e.type];
    (e.built ? c.first : c.second) += 1;
  }
  out += "objects read:\n";
  for (const auto& [type, c] : counts) {
    if (c.first > 0) out += format("  %-20s %6d\n", typeName(type).c_str(), c.first);
    if (c.second > 0) out += format("  %-20s %6d  left null\n", typeName(type).c_str(), c.second);
  }
  return out;
}

std::string loadError(const m3g::LoadReport& report) {
  // Only DAMAGED leaves the switch; the other statuses return their whole message at once.
  switch (report.status) {
    case m3g::LoadReport::COMPLETE:
      return "complete";
    case m3g::LoadReport::NO_IDENTIFIER:
      return "not an M3G file (no file identifier)";
    case m3g::LoadReport::UNSUPPORTED_COMPRESSION:
      return format("unsupported section at byte %lld: %s", report.sectionOffset, report.reason);
    case m3g::LoadReport::DAMAGED:
      break;
  }
  // Offset 120 in a section at 64, with object 7 a mesh, gives "damaged at byte 120 (section at
  // byte 64): object 7 (Mesh): " and then the reason. The section is left out when both offsets
  // match, and the object when its index is not above zero.
  std::string where = format("damaged at byte %lld", report.offset);
  if (report.offset != report.sectionOffset) where += format(" (section at byte %lld)", report.sectionOffset);
  if (report.objectIndex > 0)
    where += format(": object %d (%s): %s", report.objectIndex, typeName(report.objectType).c_str(), report.reason);
  else
    where += format(": %s", report.reason);
  return where;
}

}  // namespace m3gview
