// The OS layer's thread-local slot: each thread started by OSThread_Start finds its thread
// object there; the thread that allocated the slot finds a record of itself.
#pragma once

#include <pthread.h>

#include <cstdint>

struct OSTlsOwner {
    pthread_t thread;
    uint32_t tid;
};

// Stores value in the calling thread's slot; nothing while no slot is allocated.
void OSTls_Store(void* value);

// The calling thread's slot value; null while no slot is allocated.
void* OSTls_Load(void);
