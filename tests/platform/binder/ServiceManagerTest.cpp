#include <gtest/gtest.h>

#include <chrono>

#include <binder/IBinder.h>
#include <binder/IServiceManager.h>
#include <binder/testing/ServiceManager.h>
#include <utils/String16.h>

namespace android {
namespace {

class Service : public IBinder {
 public:
  explicit Service(bool* destroyed = nullptr) : mDestroyed(destroyed) {}

 protected:
  ~Service() override {
    if (mDestroyed != nullptr) *mDestroyed = true;
  }

 private:
  bool* mDestroyed;
};

TEST(ServiceManagerTest, UnknownNameGivesNullAtOnce) {
  sp<IServiceManager> sm = defaultServiceManager();
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(sm.get(), defaultServiceManager().get());
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(sm->getService(String16("hwc.qast")), nullptr);
  EXPECT_EQ(sm->checkService(String16("hwc.qast")), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(10));
}

TEST(ServiceManagerTest, AddReplaceRemoveAndClear) {
  sp<IServiceManager> sm = defaultServiceManager();
  bool firstDestroyed = false;
  sp<IBinder> first = new Service(&firstDestroyed);
  sp<IBinder> second = new Service;
  EXPECT_EQ(sm->addService(String16("a"), first), OK);
  EXPECT_EQ(sm->getService(String16("a")), first);
  EXPECT_EQ(sm->checkService(String16("a")), first);
  EXPECT_EQ(sm->getService(String16("b")), nullptr);

  // A second registration replaces the first and lets go of it.
  EXPECT_EQ(sm->addService(String16("a"), second), OK);
  EXPECT_EQ(sm->getService(String16("a")), second);
  first.clear();
  EXPECT_TRUE(firstDestroyed);

  EXPECT_EQ(sm->addService(String16(""), second), BAD_VALUE);
  EXPECT_EQ(sm->addService(String16("c"), nullptr), BAD_VALUE);
  EXPECT_EQ(sm->getService(String16("c")), nullptr);

  EXPECT_TRUE(testing::removeService(String16("a")));
  EXPECT_FALSE(testing::removeService(String16("a")));
  EXPECT_EQ(sm->getService(String16("a")), nullptr);

  EXPECT_EQ(sm->addService(String16("a"), second), OK);
  EXPECT_EQ(sm->addService(String16("b"), second), OK);
  EXPECT_EQ(second->getStrongCount(), 3);
  testing::clearServices();
  EXPECT_EQ(sm->getService(String16("a")), nullptr);
  EXPECT_EQ(sm->getService(String16("b")), nullptr);
  EXPECT_EQ(second->getStrongCount(), 1);
}

// A service whose destructor uses the registry must not deadlock when the
// registry drops it.
class ReentrantService : public IBinder {
 protected:
  ~ReentrantService() override {
    defaultServiceManager()->addService(String16("late"), new Service);
  }
};

TEST(ServiceManagerTest, DroppedServiceMayUseTheRegistry) {
  sp<IServiceManager> sm = defaultServiceManager();
  sm->addService(String16("x"), new ReentrantService);
  EXPECT_TRUE(testing::removeService(String16("x")));
  EXPECT_NE(sm->getService(String16("late")), nullptr);
  sm->addService(String16("y"), new ReentrantService);
  sm->addService(String16("y"), new Service);
  sm->addService(String16("z"), new ReentrantService);
  testing::clearServices();
  EXPECT_NE(sm->getService(String16("late")), nullptr);
}

}  // namespace
}  // namespace android
