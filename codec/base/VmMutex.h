// The mutex layer of the codec classes: C functions over a recursive
// pthread mutex, and KVR::Mutex, which creates its mutex on first use.
#ifndef QAST_CODEC_BASE_VMMUTEX_H
#define QAST_CODEC_BASE_VMMUTEX_H

#include <pthread.h>
#include <stdint.h>

#include "codec/base/Result.h"

namespace KVR {

struct vm_mutex {
  pthread_mutex_t handle;
  // Nonzero while handle is an initialised pthread mutex.
  int32_t valid;
};

extern "C" {

// Destroys an existing mutex of m, then creates a recursive one.
Result vm_mutex_init(vm_mutex* m);
Result vm_mutex_lock(vm_mutex* m);
Result vm_mutex_unlock(vm_mutex* m);
// ResultBusy when another thread holds the mutex.
Result vm_mutex_try_lock(vm_mutex* m);
void vm_mutex_destroy(vm_mutex* m);
// valid of m; 0 for null.
int32_t vm_mutex_is_valid(vm_mutex* m);
// Forgets the mutex without destroying it.
void vm_mutex_set_invalid(vm_mutex* m);

}  // extern "C"

// A recursive mutex that comes into being with its first Lock or Unlock.
class Mutex {
 public:
  Mutex();
  virtual ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  Result Init();
  void Close();
  // Creates the mutex when there is none; when that fails the caller goes
  // on without it, and the creation's failure is returned.
  Result Lock();
  // Creates the mutex, unlocked, when there is none.
  Result Unlock();

 protected:
  vm_mutex mutex;
};

}  // namespace KVR

#endif
