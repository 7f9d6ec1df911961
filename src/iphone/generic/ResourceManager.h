// Resource ids mapped to bundle files, the uncached loaders, the constant
// lookup tables the data readers translate their stored indices through, and
// the 100-slot cache of loaded M3G objects.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/Image.h"
#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Node.h"

class ResourceManager {
 public:
  static constexpr int RESOURCE_COUNT = 556;
  // Longest name plus its NUL.
  static constexpr int FILENAME_SIZE = 63;
  static constexpr int MERGE_FILE_COUNT = 3;
  static constexpr int MEDIA_COUNT = 148;

  static constexpr int CACHE_SLOTS = 100;
  static constexpr int CACHE_GROUPS = 7;
  // Cache flags: bits 0-2 the group (1-7, 0 none), this bit persistent.
  static constexpr int CACHE_GROUP_MASK = 7;
  static constexpr int CACHE_PERSISTENT = 16;

  // Kinds of cachedLoadM3GObject3D; any other kind keeps every root.
  static constexpr int KIND_IMAGE = 0;
  static constexpr int KIND_NODE = 1;
  static constexpr int KIND_ALL = 2;

  // Bundle file name of each resource id, NUL-filled.
  static const char RESOURCE_FILENAMES_LIST[RESOURCE_COUNT][FILENAME_SIZE];
  // Byte size of the file found under each id when the table was last
  // built (0 when there is none). Whole files are read with loadFileBytes,
  // which goes by the file itself, not by this table.
  static std::atomic<int> RESOURCE_FILESIZE_LIST[RESOURCE_COUNT];
  static const short MERGE_FILES[MERGE_FILE_COUNT];
  // Media index to (resource id, 0).
  static const short MEDIA_DATA_SETS[MEDIA_COUNT][2];
  static const short IMAGE_RES_IDS[11];
  static const short TRACK_LOOKUPS[50];
  static const short TRACK_SECTION_LOOKUPS[695];
  static const short CAR_LOOKUPS[174];
  static const short OBJECT_LOOKUPS[32];
  static const short TUNERSHOP_LOOKUPS[84];
  static const short TUNERSHOP_QUAD_LOOKUPS[10];
  static const short EVENTS_LOOKUPS[41];
  static const short EVENTS_QUAD_LOOKUPS[111];
  static const short EVENT_OPPONENTS[16];
  static const short STRING_EVENT_TITLES[30];
  static const short CUTSCENE_STRINGS[66];
  static const short CUTSCENE_ANIMS[16];

  // The cache flags of a resource id (the engine's getCacheFlags).
  using CacheFlagsFunction = int (*)(int id);
  // Reads a whole .m3g stream: its root objects in file order, each holding
  // one reference for the caller; empty for a null or non-M3G stream. It
  // references the stream for the call.
  using M3GLoadFunction = midp::array<m3g::Object3D*> (*)(midp::InputStream* stream);

  // Builds the file-size table from the files present, then sets up a free
  // cache (every group limit 100).
  ResourceManager();
  // Releases every cached object.
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Fills RESOURCE_FILESIZE_LIST from the files the resource lookup finds
  // now (bundle first, then documents).
  static void buildFileSizeList();
  // The name of resource id, or null outside 0-555.
  static const char* getFileName(int id);
  // The file name of media index m (0-147), or null outside the table.
  static const char* getMediaFileName(int m);

  // Every loader opens the file through midp::Class::getResourceAsStream;
  // an id outside 0-555 counts as a missing file.

  // The opened stream (count 0, the caller's), or null when missing.
  midp::InputStream* loadBinaryFile(int id) const;
  // A new decoded PNG image (count 0, the caller's); an empty image when the
  // file is missing or does not decode.
  midp::Image* loadImage(int id) const;
  // Every byte the file holds now, whatever the size table says; empty when
  // the file is missing or too large for an array.
  midp::array<signed char> loadFileBytes(int id) const;
  // Every root object of the file, each holding one reference that now
  // belongs to the caller; empty when the file is missing or not M3G.
  midp::array<m3g::Object3D*> loadM3GFile(int id) const;
  // The first root object when it is an image, else null; one reference
  // for the caller. The other roots are released.
  m3g::Image2D* loadM3GImage2D(int id) const;
  // The first root object when it is a node, else null; one reference for
  // the caller. The other roots are released.
  m3g::Node* loadM3GNode(int id) const;
  // The resource id of the merged file holding mergedId's object: entry
  // (mergedId >> 8) & 0xff of MERGE_FILES; -1 past the table.
  static int getMergedM3GOwner(int mergedId);

  // The cache. Every operation is serialised by one lock: the scene
  // loaders and the frame thread use it.

  // The slot's root objects for id, loaded on a miss: for KIND_IMAGE a
  // one-element array of loadM3GImage2D, for KIND_NODE one of loadM3GNode,
  // otherwise every root. The array shares its elements with the slot; the
  // cache keeps the references. A hit returns what was cached first,
  // whatever the kind. A missing file is cached too.
  midp::array<m3g::Object3D*> cachedLoadM3GObject3D(int id, int kind);
  // A duplicate of the cached node (one reference, the caller's); null when
  // the cached first object is missing or not a node.
  m3g::Node* cachedLoadM3GNode(int id);
  // A duplicate of root mergedId & 0xff of the merged file; null when the
  // file or that root is missing or the root is not a node.
  m3g::Node* cachedLoadMergedM3GNode(int mergedId);
  // The cached image, lent: valid while its slot holds it. Null when the
  // cached first object is missing or not an image.
  m3g::Image2D* cachedLoadM3GImage2D(int id);
  // Empties one slot (0-99; others are ignored) and releases its objects.
  // Holders of its array see null elements afterwards.
  void cacheUnload(int slot);
  // Empties every non-persistent slot of group 1-7, or of all groups for 0.
  void cacheClear(int group);
  // The most slots group g (1-7) may hold.
  void setCacheGroupLimit(int group, int limit);

  // Where cache flags and M3G files come from. The flags default to group 3
  // for every id until the engine installs its own; files are read with
  // m3g::Loader::load unless a test installs another reader (null restores it).
  void setCacheFlagsFunction(CacheFlagsFunction flags);
  void setM3GLoadFunction(M3GLoadFunction load);

  // Cache tables; read them only while no cache operation runs.
  midp::array<midp::array<m3g::Object3D*> > slotObjects;
  midp::array<signed char> slotFlags;
  midp::array<short> slotIds;
  midp::array<signed char> groupCounts;
  midp::array<signed char> groupLimits;
  midp::array<signed char> groupLastSlots;

 private:
  midp::InputStream* open(int id) const;
  midp::array<m3g::Object3D*> cachedLoadLocked(int id, int kind);
  void unloadLocked(int slot);
  int findSlot(int id) const;
  int findFreeSlot(int from) const;
  // The next slot after `after` (wrapping) that is not persistent; when
  // every slot is persistent, simply the next slot.
  int rotationVictim(int after) const;
  static m3g::Node* duplicateNode(m3g::Object3D* o);

  std::mutex m_lock;
  CacheFlagsFunction m_cacheFlags;
  M3GLoadFunction m_loadM3G;
  // Slot filled last for a resource of no group.
  int m_lastUngroupedSlot;
};
