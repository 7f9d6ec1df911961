/*
 * Checks the rules of the base object: how references are counted and released, how identity
 * works, and what the metaobjects from getClass give. A new object has count 0, and holders add to
 * it through _incRef, setRef or a vector. DECREF deletes the object when the last reference goes,
 * while _decRef just reports that moment. Probe and Both report their destruction through a bool
 * outside the object, so a test can check it without touching freed memory.
 */
#include "iphone/microedition/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "iphone/microedition/Number.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/VectorSE.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "support/Probe.h"

namespace {

using testsupport::Probe;

// Two interfaces over a shared virtual Object base, and a class that
// implements both on top of a concrete base, as the engine canvas does.
class InterfaceA : public virtual midp::Object {
 public:
  virtual int a() const { return 1; }
};
// The virtual base here and in InterfaceA gives Both a single Object. Without it there would be
// two counts, and a conversion to Object would be ambiguous.
class InterfaceB : public virtual midp::Object {
 public:
  virtual int b() const { return 2; }
};
class Base : public InterfaceA {};
class Both : public Base, public InterfaceB {
 public:
  // The bool must outlive the object, because the destructor writes to it.
  explicit Both(bool* destroyed) : m_destroyed(destroyed) { *destroyed = false; }
  ~Both() override { *m_destroyed = true; }
  // No test here asks a Both for its class, so null is enough.
  midp::Class* getClass() const override { return nullptr; }

 private:
  bool* m_destroyed;
};

TEST(ReferenceCounted, DecrefFromEachCount) {
  // Two holders fall to one. With one holder the object is deleted, so countAfter is not read in
  // that case. With none the count goes to -1 and the object stays, which is why the loop deletes
  // it itself.
  struct Case {
    int holders;  // references taken before the release
    bool released;
    int countAfter;
  } cases[] = {
      {2, false, 1}, {1, true, -1}, {0, false, -1},  // releasing an unheld object deletes nothing
  };
  for (const Case& c : cases) {
    bool destroyed;
    auto* p = new Probe(&destroyed);
    EXPECT_EQ(p->getRefCount(), 0);
    for (int i = 0; i < c.holders; ++i) p->_incRef();
    EXPECT_EQ(midp::DECREF(p), c.released) << c.holders;
    EXPECT_EQ(destroyed, c.released) << c.holders;
    if (!c.released) {
      EXPECT_EQ(p->getRefCount(), c.countAfter) << c.holders;
      delete p;
    }
  }
  EXPECT_FALSE(midp::DECREF(nullptr));
}

TEST(ReferenceCounted, IncDecReportsTheLastRelease) {
  bool destroyed;
  // Lives on the stack, so the test must use _decRef; DECREF would try to delete it at zero.
  Probe p(&destroyed);
  p._incRef();
  p._incRef();
  EXPECT_FALSE(p._decRef());
  EXPECT_TRUE(p._decRef());  // never deletes by itself
  EXPECT_EQ(p.getRefCount(), 0);
  EXPECT_FALSE(destroyed);
}

// One count per object, whichever interface reaches it.
TEST(ReferenceCounted, InterfacesShareOneCount) {
  bool destroyed;
  auto* both = new Both(&destroyed);
  InterfaceA* a = both;
  InterfaceB* b = both;
  a->_incRef();
  b->_incRef();
  EXPECT_EQ(both->getRefCount(), 2);
  EXPECT_EQ(a->getRefCount(), 2);
  EXPECT_EQ(b->getRefCount(), 2);
  EXPECT_FALSE(midp::DECREF(a));
  EXPECT_TRUE(midp::DECREF(b));  // deletes the whole object through the second interface
  EXPECT_TRUE(destroyed);

  // Counted slots and vectors typed by interface.
  auto* other = new Both(&destroyed);
  InterfaceB* slot = nullptr;
  midp::VectorSE<InterfaceA> list;
  // slot and list each hold a reference through a different interface, which makes two. Clearing
  // the list leaves one, and releasing the slot deletes the object.
  midp::setRef(slot, static_cast<InterfaceB*>(other));
  list.addElement(other);
  EXPECT_EQ(other->getRefCount(), 2);
  list.removeAllElements();
  EXPECT_EQ(other->getRefCount(), 1);
  midp::releaseRef(slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(destroyed);
}

TEST(ReferenceCounted, SlotsReplaceSafely) {
  bool firstGone, secondGone;
  auto* first = new Probe(&firstGone);
  auto* second = new Probe(&secondGone);
  Probe* slot = nullptr;

  midp::setRef(slot, first);
  EXPECT_EQ(first->getRefCount(), 1);
  // The new reference has to be taken before the old one is dropped; the other way round the count
  // would fall from 1 to 0 and delete the object that is being stored.
  midp::setRef(slot, first);  // the pointer already held stays alive
  EXPECT_FALSE(firstGone);
  EXPECT_EQ(first->getRefCount(), 1);

  midp::setRef(slot, second);  // the old one is released and deleted
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(slot, second);
  EXPECT_EQ(second->getRefCount(), 1);

  // Storing null just releases what was held. The cast gives the null the pointer type of the
  // slot.
  midp::setRef(slot, static_cast<Probe*>(nullptr));
  EXPECT_TRUE(secondGone);
  EXPECT_EQ(slot, nullptr);
  midp::releaseRef(slot);  // nothing held: nothing happens
}

// Counts are touched from several threads without locks.
TEST(ReferenceCounted, CountIsThreadSafe) {
  bool destroyed;
  auto* p = new Probe(&destroyed);
  // This reference keeps the count at 1 or more, so no DECREF inside the threads can be the last
  // one.
  p->_incRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([p] {
      for (int i = 0; i < 20000; ++i) {
        p->_incRef();
        midp::DECREF(p);
      }
    });
  }
  // After the join, all 80000 pairs are done and must cancel out; a lost update would leave a
  // count other than 1.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(p->getRefCount(), 1);
  EXPECT_TRUE(midp::DECREF(p));
  EXPECT_TRUE(destroyed);
}

TEST(Object, IdentityEqualsAndHash) {
  bool d1, d2;
  Probe x(&d1), y(&d2);
  EXPECT_TRUE(x.equals(&x));
  EXPECT_FALSE(x.equals(&y));
  EXPECT_FALSE(x.equals(nullptr));
  EXPECT_NE(x.hashCode(), y.hashCode());
}

TEST(Object, MetaobjectNames) {
  midp::String text("x");
  midp::Long boxed(5);
  midp::array<int> ints(2);
  midp::array<midp::String*> pointers;
  midp::VectorSE<midp::String> vector;
  SDKStringZel zel;
  SDKStringData zelData;
  struct Case {
    const char* name;
    std::function<midp::Class*()> getClass;
    bool makesInstances;
  } cases[] = {
      {"java.lang.String", [&] { return text.getClass(); }, true},
      {"java.lang.Long", [&] { return boxed.getClass(); }, false},
      {"[", [&] { return ints.getClass(); }, false},
      {"[", [&] { return pointers.getClass(); }, false},
      {"java.util.Vector", [&] { return vector.getClass(); }, false},
      {"com.zel.sdk.SDKString", [&] { return zel.getClass(); }, false},
      {"com.zel.sdk.SDKStringData", [&] { return zelData.getClass(); }, false},
  };
  for (const Case& c : cases) {
    // Metaobjects, names and instances come back with no reference held, so a unique_ptr can own
    // and delete them directly.
    std::unique_ptr<midp::Class> first(c.getClass());
    std::unique_ptr<midp::Class> second(c.getClass());
    ASSERT_NE(first, nullptr) << c.name;
    EXPECT_NE(first.get(), second.get()) << c.name;  // a new metaobject per call
    EXPECT_EQ(first->getRefCount(), 0) << c.name;
    // A metaobject is its own class: this call gives back the same pointer and not a new object,
    // so its result must not be deleted separately.
    EXPECT_EQ(first->getClass(), first.get()) << c.name;
    std::unique_ptr<midp::String> name(first->getName());
    std::unique_ptr<midp::String> again(first->getName());
    EXPECT_NE(name.get(), again.get()) << c.name;
    EXPECT_TRUE(name->equals(c.name)) << c.name << " got " << name->c_str();
    std::unique_ptr<midp::Object> instance(first->newInstance());
    // In this table only String can make instances; the others give null, which the unique_ptr
    // simply holds.
    EXPECT_EQ(instance != nullptr, c.makesInstances) << c.name;
  }

  std::unique_ptr<midp::Class> stringClass(text.getClass());
  std::unique_ptr<midp::Object> fresh(stringClass->newInstance());
  // Shows that the new object really is a String; the checks below add that it is empty and
  // unreferenced.
  auto* s = dynamic_cast<midp::String*>(fresh.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->length(), 0);
  EXPECT_EQ(s->getRefCount(), 0);
}

TEST(Object, RawStorage) {
  void* p = __raw_alloc(16);
  ASSERT_NE(p, nullptr);
  __raw_dealloc(p);
  // Freeing null is allowed and does nothing.
  __raw_dealloc(nullptr);
}

}  // namespace
