// A small open-addressing map from pointer keys to values. Entries keep their
// insertion order and are never removed; buckets hold entry indices (-1 for
// empty) and are probed linearly from the key's address modulo their count.
#pragma once

#include <cstdint>

namespace m3g {

template <class K, class V>
class hash_table {
 public:
  struct Entry {
    K key;
    V value;
  };

  hash_table() = default;
  hash_table(const hash_table&) = delete;
  hash_table& operator=(const hash_table&) = delete;
  ~hash_table() {
    delete[] m_entries;
    delete[] m_buckets;
  }

  // The value stored under `key`, inserted as V() when absent. The reference
  // is valid until the next insertion.
  V& operator[](K key) {
    if (2 * m_entryCount + 1 > m_bucketCount) rebuild(4 * m_entryCount + 1);
    int bucket = probe(key);
    if (m_buckets[bucket] >= 0) return m_entries[m_buckets[bucket]].value;
    if (m_entryCount == m_entryCapacity) growEntries();
    m_entries[m_entryCount].key = key;
    m_entries[m_entryCount].value = V();
    m_buckets[bucket] = m_entryCount;
    return m_entries[m_entryCount++].value;
  }

  // The value stored under `key`, or null; never inserts.
  V* find(K key) const {
    if (m_bucketCount == 0) return nullptr;
    int bucket = probe(key);
    return bucket >= 0 && m_buckets[bucket] >= 0 ? &m_entries[m_buckets[bucket]].value : nullptr;
  }

  int size() const { return m_entryCount; }
  int bucketCount() const { return m_bucketCount; }
  // Entries in insertion order.
  Entry& entry(int i) const { return m_entries[i]; }

 private:
  static unsigned int home(K key, int buckets) {
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(key) % static_cast<uintptr_t>(buckets));
  }

  // The bucket holding `key`, else the empty bucket where the search ended;
  // -1 when every bucket is taken by other keys.
  int probe(K key) const {
    unsigned int b = home(key, m_bucketCount);
    for (int n = 0; n < m_bucketCount; ++n) {
      int e = m_buckets[b];
      if (e < 0 || m_entries[e].key == key) return static_cast<int>(b);
      b = (b + 1) % static_cast<unsigned int>(m_bucketCount);
    }
    return -1;
  }

  void rebuild(int buckets) {
    delete[] m_buckets;
    m_buckets = new int[buckets];
    m_bucketCount = buckets;
    for (int i = 0; i < buckets; ++i) m_buckets[i] = -1;
    for (int e = 0; e < m_entryCount; ++e) {
      unsigned int b = home(m_entries[e].key, buckets);
      while (m_buckets[b] >= 0) b = (b + 1) % static_cast<unsigned int>(buckets);
      m_buckets[b] = e;
    }
  }

  void growEntries() {
    int capacity = m_entryCapacity + m_entryCapacity / 4 + 9;
    Entry* grown = new Entry[capacity];
    for (int i = 0; i < m_entryCount; ++i) grown[i] = m_entries[i];
    delete[] m_entries;
    m_entries = grown;
    m_entryCapacity = capacity;
  }

  Entry* m_entries = nullptr;
  int m_entryCount = 0;
  int m_entryCapacity = 0;
  int* m_buckets = nullptr;
  int m_bucketCount = 0;
};

}  // namespace m3g
