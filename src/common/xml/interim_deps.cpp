// Stand-ins of the container list (kinds 0, 3, 4 only) and critical sections until those land.
#include "common/xml/interim_deps.h"

#include <mutex>
#include <vector>

struct ContainerList {
    uint32_t kind;
    std::vector<void*> items;
};
struct OSCritSec {
    std::mutex m;
};

extern "C" {
HxResult ContainerList_Create(ContainerList** list, const ContainerListCreate* args)
{
    *list = new ContainerList{args->kind, {}};
    return HX_OK;
}
HxResult ContainerList_Add(ContainerList* list, void* item)
{
    list->items.push_back(item);
    return HX_OK;
}
HxResult ContainerList_Get(ContainerList* list, void** item)
{
    if (list->items.empty())
        return HX_E_FAIL;
    if (list->kind == 3) {
        *item = list->items.front();
        list->items.erase(list->items.begin());
    } else {
        *item = list->items.back();
        if (list->kind == 4)
            list->items.pop_back();
    }
    return HX_OK;
}
HxResult ContainerList_Remove(ContainerList* list)
{
    if (!list->items.empty())
        list->items.pop_back();
    return HX_OK;
}
HxResult ContainerList_Count(ContainerList* list, uint32_t* count)
{
    *count = static_cast<uint32_t>(list->items.size());
    return HX_OK;
}
HxResult ContainerList_Destroy(ContainerList** list)
{
    delete *list;
    *list = nullptr;
    return HX_OK;
}
int32_t OSCritSec_Initial(OSCritSec** cs)
{
    *cs = new OSCritSec;
    return 0;
}
int32_t OSCritSec_Enter(OSCritSec* cs)
{
    cs->m.lock();
    return 0;
}
int32_t OSCritSec_Leave(OSCritSec* cs)
{
    cs->m.unlock();
    return 0;
}
int32_t OSCritSec_Release(OSCritSec** cs)
{
    delete *cs;
    *cs = nullptr;
    return 0;
}
}
