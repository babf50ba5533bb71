// Kernel-object handles (files, threads, mutexes): one table for every kind,
// so CloseHandle works on all of them and a stale or foreign handle is found
// out on every call instead of being followed.
#pragma once

#include <memory>

#include "platform/core/winTypes.h"

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))

struct kernelObject {
    virtual ~kernelObject() = default;
};

// Takes a reference to the object and returns its new handle (never null).
HANDLE registerKernelObject(std::shared_ptr<kernelObject> object);

// The object behind `handle`, or null when the handle is null, closed or
// names an object of another kind.
std::shared_ptr<kernelObject> lookupKernelObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> lookupKernelObjectAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(lookupKernelObject(handle));
}

// Gives the handle back; the object lives on while a caller still uses it.
BOOL CloseHandle(HANDLE handle);
