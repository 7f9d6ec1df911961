/*
 * Turns a resource id into an opened stream, an image, a byte array or M3G roots, and keeps loaded
 * roots in a fixed set of slots. The loaders go through open(), which maps the id to its bundle
 * name. A cached request goes to cachedLoadLocked, which returns the slot already holding the id
 * or picks a slot, loads and records the result. Slot arrays run in parallel by slot number, group
 * arrays by group minus 1, and both must change together: a group's count is the number of slots
 * whose flags name it. Public cache calls take m_lock first; the Locked helpers expect it held.
 */
#include "iphone/generic/ResourceManager.h"

#include <climits>
#include <cstring>

#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/Loader.h"

namespace {

int defaultCacheFlags(int) { return 3; }

bool validId(int id) { return id >= 0 && id < ResourceManager::RESOURCE_COUNT; }

// Releases every root from the last to the first, after taking a reference
// on `kept` (when not null) so that it survives.
template <class T>
T* keepOnly(midp::array<m3g::Object3D*>& roots, T* kept) {
  if (kept) kept->_incRef();
  for (int i = roots.length - 1; i >= 0; --i) {
    m3g::Object3D* o = roots[i];
    roots[i] = nullptr;
    midp::DECREF(o);
  }
  // The reference that came with the root was dropped in the loop, so the caller ends with one: a
  // count of 1 on entry goes to 2, then back to 1.
  return kept;
}

}  // namespace

ResourceManager::ResourceManager()
    : slotObjects(CACHE_SLOTS),
      slotFlags(CACHE_SLOTS),
      slotIds(CACHE_SLOTS),
      groupCounts(CACHE_GROUPS),
      groupLimits(CACHE_GROUPS),
      groupLastSlots(CACHE_GROUPS),
      m_cacheFlags(&defaultCacheFlags),
      m_loadM3G(&m3g::Loader::load),
      m_lastUngroupedSlot(CACHE_SLOTS - 1) {
  buildFileSizeList();
  // 0 is a valid resource id, so a free slot has to be marked with -1; a zeroed table would read
  // as 100 slots holding id 0.
  for (int i = 0; i < CACHE_SLOTS; ++i) slotIds[i] = -1;
  for (int g = 0; g < CACHE_GROUPS; ++g) groupLimits[g] = 100;
}

ResourceManager::~ResourceManager() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 0; i < CACHE_SLOTS; ++i) unloadLocked(i);
}

void ResourceManager::buildFileSizeList() {
  for (int id = 0; id < RESOURCE_COUNT; ++id) {
    int size = 0;
    if (midp::InputStream* in = midp::Class::getResourceAsStream(new midp::String(RESOURCE_FILENAMES_LIST[id]))) {
      // The stream arrives with a count of 0, so one reference is taken here and dropped after
      // close() to dispose of it.
      in->_incRef();
      size = in->available();
      in->close();
      midp::DECREF(in);
    }
    RESOURCE_FILESIZE_LIST[id].store(size, std::memory_order_relaxed);
  }
}

const char* ResourceManager::getFileName(int id) { return validId(id) ? RESOURCE_FILENAMES_LIST[id] : nullptr; }

const char* ResourceManager::getMediaFileName(int m) {
  if (m < 0 || m >= MEDIA_COUNT) return nullptr;
  // Column 0 is the resource id: media 4 has the row {387, 0}, which gives "sfx_Accept.wav".
  return getFileName(MEDIA_DATA_SETS[m][0]);
}

midp::InputStream* ResourceManager::open(int id) const {
  if (!validId(id)) return nullptr;
  return midp::Class::getResourceAsStream(new midp::String(RESOURCE_FILENAMES_LIST[id]));
}

midp::InputStream* ResourceManager::loadBinaryFile(int id) const { return open(id); }

midp::Image* ResourceManager::loadImage(int id) const { return midp::Image::createImage(open(id)); }

midp::array<signed char> ResourceManager::loadFileBytes(int id) const {
  midp::array<signed char> result;
  midp::InputStream* in = open(id);
  if (!in) return result;
  in->_incRef();
  // The table and the stream only size the first buffer; the file decides.
  int capacity = in->available();
  if (validId(id) && RESOURCE_FILESIZE_LIST[id] > capacity) capacity = RESOURCE_FILESIZE_LIST[id];
  // The floor also keeps the capacity above zero; doubling a zero-length buffer would leave it at
  // zero.
  if (capacity < 256) capacity = 256;
  midp::array<signed char> buffer(capacity);
  int count = 0;
  bool tooLarge = false;
  for (;;) {
    // Growth comes before the read, because a read into no remaining space could not be told from
    // the end of the file. A 300-byte file with a 300-byte first buffer fills it, grows to 600,
    // reads nothing more and is then copied down to 300.
    if (count == buffer.length) {
      // Past this length, doubling would overflow int.
      if (buffer.length > INT_MAX / 2) {
        tooLarge = true;
        break;
      }
      midp::array<signed char> bigger(buffer.length * 2);
      std::memcpy(bigger.elements(), buffer.elements(), static_cast<size_t>(count));
      buffer = bigger;
    }
    int n = in->read(buffer.elements() + count, buffer.length - count);
    if (n <= 0) break;
    count += n;
  }
  in->close();
  midp::DECREF(in);
  if (tooLarge || count == 0) return result;
  if (count == buffer.length) return buffer;
  // Copied to the exact size so that the result's length is the number of bytes read.
  result = midp::array<signed char>(count);
  std::memcpy(result.elements(), buffer.elements(), static_cast<size_t>(count));
  return result;
}

midp::array<m3g::Object3D*> ResourceManager::loadM3GFile(int id) const { return m_loadM3G(open(id)); }

m3g::Image2D* ResourceManager::loadM3GImage2D(int id) const {
  midp::array<m3g::Object3D*> roots = loadM3GFile(id);
  return keepOnly(roots, roots.length > 0 ? m3g::m3g_cast<m3g::Image2D>(roots[0]) : nullptr);
}

m3g::Node* ResourceManager::loadM3GNode(int id) const {
  midp::array<m3g::Object3D*> roots = loadM3GFile(id);
  return keepOnly(roots, roots.length > 0 ? m3g::m3g_cast<m3g::Node>(roots[0]) : nullptr);
}

int ResourceManager::getMergedM3GOwner(int mergedId) {
  // Bits 8-15 pick the file and bits 0-7 the root inside it. 268 is 0x10C: file 1, which is
  // resource 57, and root 12. The "no model" value -1 gives file 255, past the table, so it comes
  // back as -1.
  int file = (mergedId >> 8) & 0xff;
  return file < MERGE_FILE_COUNT ? MERGE_FILES[file] : -1;
}

void ResourceManager::setCacheFlagsFunction(CacheFlagsFunction flags) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Null brings the default back. Slots already filled keep the flags they were stored with.
  m_cacheFlags = flags ? flags : &defaultCacheFlags;
}

void ResourceManager::setM3GLoadFunction(M3GLoadFunction load) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_loadM3G = load ? load : &m3g::Loader::load;
}

void ResourceManager::setCacheGroupLimit(int group, int limit) {
  if (group < 1 || group > CACHE_GROUPS) return;
  std::lock_guard<std::mutex> hold(m_lock);
  // Nothing is evicted here; the limit is compared with the count on the group's next miss.
  groupLimits[group - 1] = static_cast<signed char>(limit);
}

int ResourceManager::findSlot(int id) const {
  for (int i = 0; i < CACHE_SLOTS; ++i)
    if (slotIds[i] == id) return i;
  return -1;
}

int ResourceManager::findFreeSlot(int from) const {
  // The search begins at `from` itself and wraps, so a start of 0 finds the lowest free slot.
  if (from < 0 || from >= CACHE_SLOTS) from = 0;
  for (int i = from; i < CACHE_SLOTS; ++i)
    if (slotIds[i] == -1) return i;
  for (int i = 0; i < from; ++i)
    if (slotIds[i] == -1) return i;
  return -1;
}

int ResourceManager::rotationVictim(int after) const {
  // Starts one past `after` and tries `after` itself last: with `after` at 99 the first candidate
  // is slot 0.
  for (int k = 1; k <= CACHE_SLOTS; ++k) {
    int slot = (after + k) % CACHE_SLOTS;
    if (!(slotFlags[slot] & CACHE_PERSISTENT)) return slot;
  }
  return (after + 1) % CACHE_SLOTS;
}

midp::array<m3g::Object3D*> ResourceManager::cachedLoadM3GObject3D(int id, int kind) {
  std::lock_guard<std::mutex> hold(m_lock);
  return cachedLoadLocked(id, kind);
}

// The caller must hold m_lock. std::mutex is not recursive, so this must not call a public cache
// method that locks again.
midp::array<m3g::Object3D*> ResourceManager::cachedLoadLocked(int id, int kind) {
  int flags = m_cacheFlags(id);
  int slot = findSlot(id);
  if (slot >= 0) return slotObjects[slot];

  int group = flags & CACHE_GROUP_MASK;
  if (group == 0) {
    slot = findFreeSlot(0);
    if (slot < 0) {
      slot = rotationVictim(m_lastUngroupedSlot);
      unloadLocked(slot);
    }
    m_lastUngroupedSlot = slot;
  } else {
    int g = group - 1;
    // At its limit the group gives up one of its own slots first, searched for from just past the
    // slot it filled last and then from 0. Flags are compared whole, so a persistent slot, whose
    // flags also carry 16, is not chosen; if no candidate is found the group still takes another
    // slot.
    if (groupCounts[g] >= groupLimits[g]) {
      int victim = -1;
      for (int i = groupLastSlots[g] + 1; i < CACHE_SLOTS && victim < 0; ++i)
        if (slotFlags[i] == group) victim = i;
      for (int i = 0; i < CACHE_SLOTS && victim < 0; ++i)
        if (slotFlags[i] == group) victim = i;
      if (victim >= 0) unloadLocked(victim);
    }
    slot = findFreeSlot(groupLastSlots[g]);
    // With the whole cache full, the victim may belong to another group; unloadLocked lowers that
    // group's count before this one's rises.
    if (slot < 0) {
      slot = rotationVictim(groupLastSlots[g]);
      unloadLocked(slot);
    }
    groupCounts[g] = static_cast<signed char>(groupCounts[g] + 1);
    groupLastSlots[g] = static_cast<signed char>(slot);
  }

  midp::array<m3g::Object3D*> objects;
  if (kind == KIND_IMAGE || kind == KIND_NODE) {
    objects = midp::array<m3g::Object3D*>(1);
    if (kind == KIND_IMAGE)
      objects[0] = loadM3GImage2D(id);
    else
      objects[0] = loadM3GNode(id);
  } else {
    objects = loadM3GFile(id);
  }
  // These flags must name the group counted above, since unloadLocked later reads them to decide
  // which count to lower.
  slotFlags[slot] = static_cast<signed char>(flags);
  slotIds[slot] = static_cast<short>(id);
  slotObjects[slot] = objects;
  return objects;
}

m3g::Node* ResourceManager::duplicateNode(m3g::Object3D* o) {
  m3g::Node* node = m3g::m3g_cast<m3g::Node>(o);
  if (!node) return nullptr;
  m3g::Object3D* copy = node->duplicate();
  m3g::Node* result = m3g::m3g_cast<m3g::Node>(copy);
  // A copy that is not a node is disposed of by taking and dropping one reference.
  if (!result) {
    if (copy) {
      copy->_incRef();
      midp::DECREF(copy);
    }
    return nullptr;
  }
  result->_incRef();
  return result;
}

m3g::Node* ResourceManager::cachedLoadM3GNode(int id) {
  std::lock_guard<std::mutex> hold(m_lock);
  midp::array<m3g::Object3D*> objects = cachedLoadLocked(id, KIND_NODE);
  return objects.length > 0 ? duplicateNode(objects[0]) : nullptr;
}

m3g::Node* ResourceManager::cachedLoadMergedM3GNode(int mergedId) {
  int owner = getMergedM3GOwner(mergedId);
  if (owner < 0) return nullptr;
  // The mask keeps the index in 0-255, so the test below needs just the upper bound.
  int index = mergedId & 0xff;
  // Held through the duplication as well, so the cached original cannot be evicted while it is
  // being copied.
  std::lock_guard<std::mutex> hold(m_lock);
  midp::array<m3g::Object3D*> objects = cachedLoadLocked(owner, KIND_ALL);
  return index < objects.length ? duplicateNode(objects[index]) : nullptr;
}

m3g::Image2D* ResourceManager::cachedLoadM3GImage2D(int id) {
  std::lock_guard<std::mutex> hold(m_lock);
  midp::array<m3g::Object3D*> objects = cachedLoadLocked(id, KIND_IMAGE);
  return objects.length > 0 ? m3g::m3g_cast<m3g::Image2D>(objects[0]) : nullptr;
}

void ResourceManager::cacheUnload(int slot) {
  if (slot < 0 || slot >= CACHE_SLOTS) return;
  std::lock_guard<std::mutex> hold(m_lock);
  unloadLocked(slot);
}

void ResourceManager::unloadLocked(int slot) {
  // Read before the flags are cleared. An empty slot has flags 0 and no objects, so unloading it
  // changes no count.
  int group = slotFlags[slot] & CACHE_GROUP_MASK;
  if (group != 0) groupCounts[group - 1] = static_cast<signed char>(groupCounts[group - 1] - 1);
  slotFlags[slot] = 0;
  slotIds[slot] = -1;
  midp::array<m3g::Object3D*> objects = slotObjects[slot];
  for (int i = 0; i < objects.length; ++i) {
    m3g::Object3D* o = objects[i];
    objects[i] = nullptr;
    midp::DECREF(o);
  }
  slotObjects[slot] = midp::array<m3g::Object3D*>();
}

void ResourceManager::cacheClear(int group) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 0; i < CACHE_SLOTS; ++i) {
    int flags = slotFlags[i];
    // Persistent slots stay even for group 0; cacheUnload and the destructor do empty them.
    if (flags & CACHE_PERSISTENT) continue;
    if (group == 0 || (flags & CACHE_GROUP_MASK) == group) unloadLocked(i);
  }
}
