# The start-up benchmark starts the sample installer packed around the
# tests' driver, and a minimal SDL program of ours as its peer.
add_executable(startup_peer ${CMAKE_CURRENT_SOURCE_DIR}/startup_peer/main.cpp)
target_link_libraries(startup_peer PRIVATE SDL2::SDL2)
add_dependencies(bench_startup sample_driven startup_peer)
target_compile_definitions(bench_startup PRIVATE QUORVEL_SAMPLE_PACKED="${CMAKE_BINARY_DIR}/tests/sample/SetupDriven.packed"
                           QUORVEL_STARTUP_PEER="$<TARGET_FILE:startup_peer>")
