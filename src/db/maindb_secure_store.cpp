// The secure-storage operation a database object carries unless its opener supplies another.
#include "db/maindb_internal.h"

// The secure store's dispatcher lives in the common library. Until it is linked in, the object
// carries none, and record functions that need a stored secret report that they cannot read it.
extern "C" HxResult SecrSav_DoOper(int32_t operation, ...) __attribute__((weak));

extern "C" MainDBSecureOperation MainDB_DefaultSecureOperation(void)
{
    return SecrSav_DoOper;
}
