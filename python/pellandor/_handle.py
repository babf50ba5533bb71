"""A library handle that is closed once: by close(), at the end of a with
block, or when the object that owns it is collected."""


class OwnedHandle:
    """Holds `_handle` (None once closed) under `_lock`; a subclass says how
    the library closes it."""

    _handle = None

    def _close_handle(self, handle):
        raise NotImplementedError

    def close(self):
        with self._lock:
            self._release()

    def _release(self):
        if self._handle:
            self._close_handle(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self._release()
