"""Memory exhaustion on purpose, for scripts run in a new interpreter: a resource limit just above
the process's size, a heap filled through libc's malloc until not even a single byte is left, and
a call made in a new thread, whose MemoryError is an outcome. Imports nothing of the test suite."""

import contextlib
import ctypes
import resource
import threading

libc = ctypes.CDLL(None)
libc.malloc.restype = ctypes.c_void_p
libc.malloc.argtypes = [ctypes.c_size_t]
libc.free.argtypes = [ctypes.c_void_p]


def current_size(limit):
    """What the kernel counts against the limit: the address space, or the data segment and the
    private writable mappings."""
    field = "VmSize:" if limit == resource.RLIMIT_AS else "VmData:"
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1]) * 1024
    raise RuntimeError(f"no {field} in /proc/self/status")


@contextlib.contextmanager
def limited(limit, headroom):
    """Sets the limit to the current size plus headroom; yields a function that raises it by a
    number of bytes, which gives them back to the system. Restores the limit on leaving."""
    soft, hard = resource.getrlimit(limit)
    resource.setrlimit(limit, (current_size(limit) + headroom, hard))

    def raise_by(amount):
        resource.setrlimit(limit, (resource.getrlimit(limit)[0] + amount, hard))

    try:
        yield raise_by
    finally:
        resource.setrlimit(limit, (soft, hard))


class FilledHeap:
    """Blocks taken from malloc until it gives no more, largest first, each size a sixteenth below
    the last down to single bytes, so that what is left between them is small. They are recorded
    in arrays made beforehand: nothing else may allocate while the heap fills."""

    CAPACITY = 1 << 16

    def __init__(self):
        self.blocks = (ctypes.c_void_p * self.CAPACITY)()
        self.sizes = (ctypes.c_size_t * self.CAPACITY)()
        self.count = 0

    def fill(self):
        size = 1 << 24
        while size:
            while True:
                if self.count == self.CAPACITY:
                    raise RuntimeError("the heap holds more blocks than FilledHeap can record")
                try:
                    block = libc.malloc(size)
                except MemoryError:
                    # The interpreter found no memory for the address; that block is lost.
                    break
                if not block:
                    break
                self.blocks[self.count] = block
                self.sizes[self.count] = size
                self.count += 1
            size = size * 15 // 16 if size > 16 else size - 1

    def give_back(self, amount):
        """Frees the blocks taken last, the smallest, until at least amount bytes are free."""
        freed = 0
        while freed < amount and self.count:
            self.count -= 1
            libc.free(self.blocks[self.count])
            freed += self.sizes[self.count]

    def release(self):
        self.give_back(float("inf"))


def in_a_new_thread(call):
    """What call returns when made in a new thread, or "MemoryError" where it raised that; an
    array as a list, made once the call is over."""
    outcome = []

    def run():
        try:
            outcome.append(call())
        except MemoryError:
            outcome.append("MemoryError")

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    return outcome[0] if isinstance(outcome[0], str) else outcome[0].tolist()
