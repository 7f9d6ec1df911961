// Reads .m3g files into scene-graph objects and returns the file's roots.
#pragma once

#include <cstddef>
#include <vector>

#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class Camera;
class Group;
class IndexBuffer;
class Node;
class Transformable;

// Four bytes, least significant first: a big-endian readInt with its bytes
// reversed.
int readIntLE(midp::DataInputStream& in);

// What one load read, for tools that describe a file: the type of every
// object in file order and, when the load stopped early, where and why.
struct LoadReport {
  enum Status {
    COMPLETE,                 // read to the end of the stream
    NO_IDENTIFIER,            // fewer than 12 bytes, or not the file identifier
    DAMAGED,                  // stopped at the first bad or short read
    UNSUPPORTED_COMPRESSION,  // a section compressed with anything but zlib
  };
  Status status = COMPLETE;
  // Every object read, in file order: its type byte, and whether the loader
  // built it (false for the header and the types without a reader, whose
  // table entries are null).
  struct Entry {
    int type;
    bool built;
  };
  std::vector<Entry> objects;
  // Where the load stopped: the file offset of the section and of the fault
  // in it (the section's offset again when its objects are compressed), the
  // ObjectIndex and type of the object whose record failed (0 and -1 when
  // the framing did), and what was wrong.
  long long sectionOffset = 0;
  long long offset = 0;
  int objectIndex = 0;
  int objectType = -1;
  const char* reason = "";
};

class Loader {
 public:
  // AB 4A 53 52 31 38 34 BB 0D 0A 1A 0A.
  static const unsigned char M3G_FILE_IDENTIFIER[12];

  // Reads the whole stream and returns, in file order, the objects that no
  // later record refers to; each holds one reference that belongs to the
  // caller (the array itself releases nothing). A null stream or a wrong
  // identifier gives an empty array and leaves the stream open; otherwise the
  // stream is closed at the end. The stream is referenced for the call, so
  // one that nobody else holds is destroyed by it.
  //
  // Files are outside input and nothing is trusted: a damaged file (a short
  // or inconsistent section or record, a count or length beyond the bytes
  // present, a failed inflate) ends the load, and the result holds the roots
  // of the objects read before the damage. A section compressed with
  // anything but zlib rejects the whole file (empty result). A reference to
  // an index outside the table, to an object of a type without a reader, or
  // to an object of the wrong class for its field resolves to null.
  static midp::array<Object3D*> load(midp::InputStream* stream);
  // The same load, recording what it read into `report` when not null.
  static midp::array<Object3D*> loadAndReport(midp::InputStream* stream, LoadReport* report);

 private:
  // The object table with the root flags; one object's data over it.
  struct Table;
  struct Reader;

  // Reads a section's objects into the table; false on damage, with the
  // fault's offset in `objects` and its reason in the table.
  static bool loadSection(const unsigned char* objects, size_t length, Table& table);
  static Object3D* loadObject(int type, Reader& in);
  static void loadObject3D(Object3D* o, Reader& in);
  static void loadTransformable(Transformable* o, Reader& in);
  static void loadNode(Node* o, Reader& in);
  static void loadGroupChildren(Group* o, Reader& in);
  static Object3D* loadAnimationController(Reader& in);
  static Object3D* loadAnimationTrack(Reader& in);
  static Object3D* loadAppearance(Reader& in);
  static Object3D* loadCamera(Reader& in);
  static Object3D* loadCompositingMode(Reader& in);
  static Object3D* loadPolygonMode(Reader& in);
  static Object3D* loadGroup(Reader& in);
  static Object3D* loadImage2D(Reader& in);
  static Object3D* loadTriangleStripArray(Reader& in);
  static void loadIndexBuffer(IndexBuffer* o, Reader& in);
  static Object3D* loadMesh(Reader& in);
  static Object3D* loadTexture2D(Reader& in);
  static Object3D* loadKeyframeSequence(Reader& in);
  static Object3D* loadVertexArray(Reader& in);
  static Object3D* loadVertexBuffer(Reader& in);
  static Object3D* loadWorld(Reader& in);
};

}  // namespace m3g
