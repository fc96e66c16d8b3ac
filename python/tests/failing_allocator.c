// An allocator for tests, loaded with LD_PRELOAD: glibc's own, except that once armed it refuses
// every allocation of the arming thread from a chosen one on, as an allocator out of memory does.
// It also counts the allocations it granted that thread before the thread first freed a block.
#include <errno.h>
#include <pthread.h>
#include <stddef.h>
#include <unistd.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

// Written only by the armed thread, and read by others only after `armed` says it is theirs.
static pthread_t armed_thread;
static int armed;
static unsigned long grants_left;
static int has_freed;
static unsigned long granted_before_first_free;

static int in_armed_thread(void) {
  return __atomic_load_n(&armed, __ATOMIC_ACQUIRE) && pthread_equal(pthread_self(), armed_thread);
}

static int refused(void) {
  if (!in_armed_thread()) return 0;
  if (grants_left == 0) return 1;
  --grants_left;
  if (!has_freed) ++granted_before_first_free;
  return 0;
}

// The calling thread's allocations from the (grants + 1)-th on are refused.
void failing_allocator_arm(unsigned long grants) {
  armed_thread = pthread_self();
  grants_left = grants;
  has_freed = 0;
  granted_before_first_free = 0;
  __atomic_store_n(&armed, 1, __ATOMIC_RELEASE);
}

void failing_allocator_disarm(void) {
  __atomic_store_n(&armed, 0, __ATOMIC_RELEASE);
}

unsigned long failing_allocator_granted_before_first_free(void) {
  return granted_before_first_free;
}

void* malloc(size_t size) {
  if (refused()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (refused()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  if (refused()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  if (refused()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}

void* valloc(size_t size) {
  return memalign((size_t)sysconf(_SC_PAGESIZE), size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (block == NULL) return ENOMEM;
  *out = block;
  return 0;
}

void free(void* block) {
  if (block != NULL && in_armed_thread()) has_freed = 1;
  __libc_free(block);
}
