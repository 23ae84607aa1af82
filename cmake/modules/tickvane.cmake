# The network-share manager arms its timers through libTickvane.so, linked as the suite's is.
target_link_libraries(halvexa_objs PUBLIC Tickvane)
