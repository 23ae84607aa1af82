/* A C consumer of the installed tree that links nothing but the library: the functions its
   headers declare from the two libraries beside it must come along, and the library it loads
   must be the version of the headers it was built with. */
#include <halvexa/dbmsi.h>
#include <halvexa/version.h>
#include <tickvane.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
    DBMSInterfaceTable table;
    HSCHEAGENT agent = NULL;

    if (strcmp(Halvexa_Version(), HALVEXA_VERSION_STRING) != 0) {
        printf("library %s, headers %s\n", Halvexa_Version(), HALVEXA_VERSION_STRING);
        return 1;
    }
    memset(&table, 0, sizeof table);
    table.size = DBMSI_TABLE_SIZE;
    if (GetDBMSInterface_SQLITE(&table, DBMSI_VERSION, 0) != 0 || !table.createConnection) {
        printf("GetDBMSInterface_SQLITE left the table empty\n");
        return 1;
    }
    if (SCHEAGENT_Initialize(&agent, SCHEAGENT_SINGLE_THREAD) != SCHEAGENT_OK ||
        SCHEAGENT_Release(&agent) != SCHEAGENT_OK || agent) {
        printf("the scheduler agent did not start and stop\n");
        return 1;
    }
    printf("probe %s\n", Halvexa_Version());
    return 0;
}
