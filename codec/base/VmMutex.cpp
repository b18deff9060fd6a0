#include "codec/base/VmMutex.h"

#include <errno.h>

namespace KVR {

extern "C" {

Result vm_mutex_init(vm_mutex* m) {
  if (m == nullptr) return ResultNullPointer;
  vm_mutex_destroy(m);
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return ResultFailed;
  int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (rc == 0) rc = pthread_mutex_init(&m->handle, &attr);
  pthread_mutexattr_destroy(&attr);
  if (rc != 0) return ResultFailed;
  m->valid = 1;
  return ResultOk;
}

Result vm_mutex_lock(vm_mutex* m) {
  if (m == nullptr) return ResultNullPointer;
  if (!m->valid) return ResultNotInitialized;
  return pthread_mutex_lock(&m->handle) == 0 ? ResultOk : ResultFailed;
}

Result vm_mutex_unlock(vm_mutex* m) {
  if (m == nullptr) return ResultNullPointer;
  if (!m->valid) return ResultNotInitialized;
  return pthread_mutex_unlock(&m->handle) == 0 ? ResultOk : ResultFailed;
}

Result vm_mutex_try_lock(vm_mutex* m) {
  if (m == nullptr) return ResultNullPointer;
  if (!m->valid) return ResultNotInitialized;
  const int rc = pthread_mutex_trylock(&m->handle);
  if (rc == 0) return ResultOk;
  return rc == EBUSY ? ResultBusy : ResultFailed;
}

void vm_mutex_destroy(vm_mutex* m) {
  if (m == nullptr || !m->valid) return;
  pthread_mutex_destroy(&m->handle);
  m->valid = 0;
}

int32_t vm_mutex_is_valid(vm_mutex* m) { return m == nullptr ? 0 : m->valid; }

void vm_mutex_set_invalid(vm_mutex* m) {
  if (m != nullptr) m->valid = 0;
}

}  // extern "C"

Mutex::Mutex() : mutex() {}

Mutex::~Mutex() { Close(); }

Result Mutex::Init() {
  Close();
  return vm_mutex_init(&mutex);
}

void Mutex::Close() { vm_mutex_destroy(&mutex); }

Result Mutex::Lock() {
  if (mutex.valid) return vm_mutex_lock(&mutex);
  const Result r = Init();
  return r == ResultOk ? vm_mutex_lock(&mutex) : r;
}

Result Mutex::Unlock() {
  if (mutex.valid) return vm_mutex_unlock(&mutex);
  return Init();
}

}  // namespace KVR
