// Stand-in declarations of the container list and critical sections until those libraries land.
#pragma once
#include <halvexa/result.h>
extern "C" {
typedef struct ContainerList ContainerList;
typedef int32_t (*ContainerCompareFn)(const void* a, const void* b);
typedef struct ContainerListCreate {
    uint16_t size;
    uint32_t kind;
    ContainerCompareFn compare;
} ContainerListCreate;
HxResult ContainerList_Create(ContainerList** list, const ContainerListCreate* args);
HxResult ContainerList_Add(ContainerList* list, void* item);
HxResult ContainerList_Get(ContainerList* list, void** item);
HxResult ContainerList_Remove(ContainerList* list);
HxResult ContainerList_Count(ContainerList* list, uint32_t* count);
HxResult ContainerList_Destroy(ContainerList** list);

typedef struct OSCritSec OSCritSec;
int32_t OSCritSec_Initial(OSCritSec** cs);
int32_t OSCritSec_Enter(OSCritSec* cs);
int32_t OSCritSec_Leave(OSCritSec* cs);
int32_t OSCritSec_Release(OSCritSec** cs);
}
