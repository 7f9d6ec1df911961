/*
 * Checks the growable vector of reference-counted objects: how its capacity grows, which
 * references it holds, and what removal and clearing leave behind. The tests read the capacity and
 * the slot array directly beside the public calls, so they depend on the layout as well as the
 * behaviour. Probe objects report their own destruction through a flag, which shows whether the
 * vector released its last reference.
 */
#include <gtest/gtest.h>

#include <vector>

#include "iphone/microedition/VectorSE.h"
#include "support/Probe.h"

namespace {

using testsupport::Probe;

using Vector = midp::VectorSE<Probe>;

// The pointers are borrowed: reading the vector this way adds no reference, so counts checked
// afterwards are still the vector's own.
std::vector<Probe*> contents(const Vector& v) {
  std::vector<Probe*> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(v.elementAt(i));
  return out;
}

// Slots from the count up to the capacity are always null.
void expectTailNull(const Vector& v) {
  for (int i = v.m_elementCount; i < v.m_capacity; ++i) EXPECT_EQ(v.m_elementData[i], nullptr) << i;
}

// Capacity after each addElement: linear growth by the increment.
TEST(VectorSE, GrowsByItsIncrement) {
  struct Case {
    int initial, increment, adds;
    // Must be sorted by the first number, because one iterator walks the list once while elements
    // are added.
    std::vector<std::pair<int, int> > capacityAfter;  // (elements added, capacity)
  } cases[] = {
      {10, 10, 31, {{0, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}, {31, 40}}},
      {30, 30, 31, {{0, 30}, {30, 30}, {31, 60}}},
      {0, 10, 11, {{0, 0}, {1, 10}, {11, 20}}},
      {-4, 3, 4, {{0, 0}, {1, 3}, {4, 6}}},
      {5, 1, 7, {{5, 5}, {6, 6}, {7, 7}}},
  };
  for (const Case& c : cases) {
    Vector v(c.initial, c.increment);
    auto check = c.capacityAfter.begin();
    for (int added = 0;; ++added) {
      // Runs before the add, so the capacity is also seen at 0 elements and after the last one.
      // With 10/10 the tenth element still fits and the eleventh makes it 20.
      if (check != c.capacityAfter.end() && check->first == added) {
        EXPECT_EQ(v.m_capacity, check->second) << c.initial << "/" << c.increment << " after " << added;
        ++check;
      }
      if (added == c.adds) break;
      v.addElement(new Probe);  // the vector's reference is the only one
    }
    EXPECT_EQ(v.size(), c.adds);
    expectTailNull(v);
    // A start size of zero or less allocates nothing until the first add: -4/3 goes from 0 to 3,
    // and to 6 at the fourth element.
    if (c.initial <= 0) {
      Vector empty(c.initial, c.increment);
      EXPECT_EQ(empty.m_elementData, nullptr);
    }
  }
}

TEST(VectorSE, EnsureCapacityIsExact) {
  auto* a = new Probe;
  auto* b = new Probe;
  Vector v;
  v.addElement(a);
  v.addElement(b);
  // The request is met exactly, not rounded up to a step of the increment, and a smaller request
  // later does not shrink the array.
  v.ensureCapacity(17);
  EXPECT_EQ(v.m_capacity, 17);
  v.ensureCapacity(5);
  EXPECT_EQ(v.m_capacity, 17);
  EXPECT_EQ(contents(v), (std::vector<Probe*>{a, b}));
  expectTailNull(v);
}

TEST(VectorSE, HoldsOneReferencePerElement) {
  bool gone;
  auto* p = new Probe(&gone);
  {
    // The inner scope ends the vector's life before the flag is read. The same object in two slots
    // counts twice, and null takes up a slot that indexOf can find.
    Vector v;
    v.addElement(p);
    v.addElement(nullptr);
    v.addElement(p);
    EXPECT_EQ(p->getRefCount(), 2);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.indexOf(p), 0);
    EXPECT_EQ(v.indexOf(nullptr), 1);
    EXPECT_TRUE(v.contains(p));
    EXPECT_EQ(v.lastElement(), p);

    v.removeElement(p);  // the first occurrence
    EXPECT_EQ(contents(v), (std::vector<Probe*>{nullptr, p}));
    EXPECT_EQ(p->getRefCount(), 1);
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);  // the destructor released the last reference
}

TEST(VectorSE, RemovalClosesTheGap) {
  struct Case {
    int removed;  // index of the element removed, -1 for an absent object
    std::vector<int> remaining;
  } cases[] = {{0, {1, 2, 3}}, {1, {0, 2, 3}}, {3, {0, 1, 2}}, {-1, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    bool gone[4], absentGone;
    Probe* objects[4];
    Vector v;
    for (int i = 0; i < 4; ++i) {
      objects[i] = new Probe(&gone[i]);
      v.addElement(objects[i]);
    }
    // Never enters the vector, so the test has to delete it itself; the other objects are freed by
    // the vector's release.
    auto* absent = new Probe(&absentGone);
    v.removeElement(c.removed >= 0 ? objects[c.removed] : absent);
    std::vector<Probe*> expected;
    for (int i : c.remaining) expected.push_back(objects[i]);
    EXPECT_EQ(contents(v), expected) << c.removed;
    if (c.removed >= 0) {
      EXPECT_TRUE(gone[c.removed]);  // the vector held its only reference
    }
    // Closing the gap moves pointers without taking or dropping references, so the survivors stay
    // at 1.
    for (Probe* p : expected) EXPECT_EQ(p->getRefCount(), 1) << c.removed;
    expectTailNull(v);
    delete absent;
  }
}

TEST(VectorSE, ClearingKeepsTheStorage) {
  bool gone[3];
  Vector v;
  for (bool& g : gone) v.addElement(new Probe(&g));
  Probe** slots = v.m_elementData;
  v.removeAllElements();
  for (bool g : gone) EXPECT_TRUE(g);
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.m_capacity, 10);
  EXPECT_EQ(v.m_elementData, slots);
  expectTailNull(v);
  v.addElement(new Probe);
  EXPECT_EQ(v.m_elementData, slots);  // nothing allocated
}

// A vector of objects reached through a virtual Object base.
class Listener : public virtual midp::Object {};
// Listed before Listener, so in the usual layouts a Listener pointer does not point at the start
// of the Engine. Counting and deletion must still reach the one shared Object base.
class Player : public virtual midp::Object {};
class Engine : public Player, public Listener {
 public:
  midp::Class* getClass() const override { return nullptr; }
};

TEST(VectorSE, InterfaceElements) {
  auto* e = new Engine;
  Listener* asListener = e;
  midp::VectorSE<Listener> listeners;
  listeners.addElement(asListener);
  int count = asListener->getRefCount();
  EXPECT_EQ(count, 1);
  // Drops the only reference, so e and asListener dangle from here on and must not be used.
  listeners.removeElement(asListener);  // released and deleted through the interface
  EXPECT_EQ(listeners.size(), 0);
}

}  // namespace
