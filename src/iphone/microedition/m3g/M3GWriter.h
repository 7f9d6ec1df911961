// Writes .m3g files in the layout Loader reads: the file identifier,
// sections (stored or zlib-compressed, each with its Adler-32 checksum) and
// object records, written from live objects or field by field.
#pragma once

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class Node;
class Transformable;

class M3GWriter {
 public:
  static constexpr int STORED = 0;
  static constexpr int ZLIB = 1;

  // Starts the file with its identifier.
  M3GWriter();

  // A file with a stored header section, then one section of `compression`
  // holding `objects` and everything they refer to, referred objects first.
  // Objects of types the loader does not build are left out (their
  // references are written as 0).
  static midp::array<signed char> write(std::initializer_list<const Object3D*> objects, int compression = STORED);
  static midp::array<signed char> write(const midp::array<Object3D*>& objects, int compression = STORED);

  // Records go between these two. ZLIB deflates the section's objects; any
  // other value is written as the compression byte over stored objects.
  void beginSection(int compression = STORED);
  void endSection();

  // The header object: version 1.0, no external references, the total file
  // size (filled in by toByteArray when the header's section is stored) and
  // the authoring text. Returns its index, 1 when it comes first.
  int writeHeader(const char* authoring = "");

  // Writes the records of everything `o` refers to that is not yet in the
  // file, then `o`'s own; returns its index. Null, and an object of a type
  // without a reader, give 0 and write nothing (so do vertex arrays of more
  // than 32767 vertices). Call it between records. What the file cannot
  // keep: a texture's blend-colour alpha (it loads as 0), picking and
  // alignment (not kept by nodes), fog, material and background (written
  // as 0); a repeat mode other than LOOP (written as CONSTANT); an image
  // is written without a palette from its level 0 (RGB565 widened back to
  // 8 bits a channel), and one whose levels went to GL (discarded) as
  // zeros; a committed mesh's triangle lists as strips of three.
  // Orientations come back as the same 16.16 quaternion for the
  // usual axes, otherwise within two units of it.
  int writeObject(const Object3D* o);

  // Field by field: beginObject returns the new object's index.
  int beginObject(int type);
  void endObject();
  void writeUInt8(int v);
  void writeBoolean(bool v);
  void writeInt16(int v);
  void writeInt32(int v);
  void writeFloat32(float v);
  // 0x00RRGGBB as R, G, B; 0xAARRGGBB as R, G, B, A.
  void writeColorRGB(int rgb);
  void writeColorRGBA(int argb);
  void writeBytes(const void* bytes, int n);
  // The ObjectIndex of an object already written; 0 for null or one that
  // is not in the file.
  int indexOf(const Object3D* o) const;
  void writeIndex(const Object3D* o) { writeInt32(indexOf(o)); }
  // The leading parts of a record from a live object (the objects they
  // refer to must already be written): user id, tracks and no user
  // parameters; the component and general transforms; the node switches,
  // alpha factor, scope and no alignment.
  void writeObject3DPart(const Object3D* o);
  void writeTransformablePart(const Transformable* o);
  void writeNodePart(const Node* o);

  // The file written so far; sections still open are left out.
  midp::array<signed char> toByteArray() const;

 private:
  struct Section {
    int compression;
    std::vector<unsigned char> payload;  // the objects as stored in the file
    size_t uncompressedLength;
    long long headerSizeOffset;  // offset of the header's file size in the payload, or -1
  };

  void put(const void* bytes, size_t n);
  void writeRecord(const Object3D* o);
  void writeReferences(const Object3D* o);

  std::vector<Section> m_sections;
  std::vector<unsigned char> m_objects;  // the open section's objects
  std::vector<unsigned char> m_record;   // the open record's data
  int m_compression;
  int m_type;
  bool m_inSection;
  bool m_inRecord;
  long long m_headerSizeOffset;
  int m_objectCount;
  std::unordered_map<const Object3D*, int> m_indices;
};

}  // namespace m3g
