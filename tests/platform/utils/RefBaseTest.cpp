/*
 * Checks when objects held by sp and wp die: through two interfaces, with a weak self-reference in
 * a constructor, under racing promotions and after moves. Destructors raise the shared counter
 * gDestroyed, which shows both the moment and the number of destructions. Constructing a Counted
 * sets the counter back to zero, so a test can follow only one such object at a time; the
 * TakesWeakSelf test resets it by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <utils/RefBase.h>

namespace android {
namespace {

// Atomic because the last reference may be dropped, and the destructor run, on a worker thread.
std::atomic<int> gDestroyed{0};

struct InterfaceA : virtual public RefBase {
  virtual int a() const = 0;
};
struct InterfaceB : virtual public RefBase {
  virtual int b() const = 0;
};

// Both interfaces inherit RefBase virtually, so the object has a single reference count whichever
// interface holds it.
struct Counted : public InterfaceA, public InterfaceB {
  Counted() { gDestroyed = 0; }
  ~Counted() override { ++gDestroyed; }
  int a() const override { return 1; }
  int b() const override { return 2; }
};

struct TakesWeakSelf : public RefBase {
  // The weak reference comes and goes before any sp owns the object; dropping it must not delete
  // the object.
  TakesWeakSelf() { wp<TakesWeakSelf> self(this); }
  ~TakesWeakSelf() override { ++gDestroyed; }
};

TEST(RefBaseTest, DestroyedOnceWhenLastStrongReferenceGoesThroughTwoInterfaces) {
  wp<InterfaceA> weak;
  {
    sp<Counted> obj = new Counted;
    sp<InterfaceA> a = obj;
    sp<InterfaceB> b = obj;
    weak = a;
    obj.clear();
    EXPECT_EQ(gDestroyed, 0);
    // Only a and b count here; the weak reference adds nothing.
    EXPECT_EQ(a->getStrongCount(), 2);
    a.clear();
    EXPECT_EQ(gDestroyed, 0);
    // The promoted reference is a temporary that ends with this statement, leaving b as the last
    // owner.
    EXPECT_NE(weak.promote(), nullptr);
    EXPECT_EQ(b->b(), 2);
  }
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(weak.promote(), nullptr);
}

TEST(RefBaseTest, WeakReferenceInConstructorDoesNotDestroy) {
  gDestroyed = 0;
  sp<TakesWeakSelf> obj = new TakesWeakSelf;
  EXPECT_EQ(gDestroyed, 0);
  EXPECT_EQ(obj->getStrongCount(), 1);
  obj.clear();
  EXPECT_EQ(gDestroyed, 1);
}

TEST(RefBaseTest, ConcurrentPromoteAndReleaseNeverResurrects) {
  constexpr int kPromotions = 100000 / 20;
  // Each round races the last release against promotions on eight threads.
  for (int round = 0; round < 20; ++round) {
    sp<Counted> obj = new Counted;
    wp<Counted> weak = obj;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        // Holds the workers until all are created, so their promotions overlap the release below.
        while (!go) {}
        for (int i = 0; i < kPromotions; ++i) {
          sp<Counted> s = weak.promote();
          if (s != nullptr) {
            EXPECT_EQ(s->a(), 1);
          }
        }
      });
    }
    go = true;
    // From here a promotion yields either a live object or null. A worker holding the last
    // promoted reference runs the destructor.
    obj.clear();
    for (auto& th : threads) th.join();
    // One per round, not a running total, because each new Counted zeroes the counter.
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(weak.promote(), nullptr);
  }
}

TEST(RefBaseTest, PointerOperations) {
  sp<Counted> obj = new Counted;
  Counted* raw = obj.get();
  sp<InterfaceA> up = obj;  // upcast
  EXPECT_TRUE(up == obj);
  EXPECT_TRUE(obj == raw);
  EXPECT_TRUE(raw == obj);
  EXPECT_TRUE(obj != nullptr);
  EXPECT_FALSE(nullptr == obj);
  sp<Counted> moved = std::move(obj);
  EXPECT_TRUE(obj == nullptr);
  // The owners are moved and up: the move handed over its reference without adding one.
  EXPECT_EQ(moved->getStrongCount(), 2);
  sp<Counted> self;
  struct Method {
    // An sp made from a raw pointer joins the count kept in the object, so it is a third owner and
    // not a separate one.
    static sp<Counted> selfOf(Counted* c) { return sp<Counted>(c); }
  };
  self = Method::selfOf(raw);  // an sp of this, taken inside a method
  EXPECT_EQ(self->getStrongCount(), 3);
  up.clear();
  self = nullptr;
  EXPECT_EQ(moved->getStrongCount(), 1);
  EXPECT_EQ(gDestroyed, 0);
  moved.clear();
  EXPECT_EQ(gDestroyed, 1);
}

}  // namespace
}  // namespace android
