// The secure-storage operation a database object carries unless its opener supplies another.
#include <halvexa/securestore.h>

#include "db/maindb_internal.h"

extern "C" MainDBSecureOperation MainDB_DefaultSecureOperation(void)
{
    return SecrSav_DoOper;
}
