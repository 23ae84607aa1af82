# Database layer: the engine is reached through libDBMSI_SQLite.so, linked as the suite's is.
target_link_libraries(halvexa_objs PUBLIC DBMSI_SQLite)
