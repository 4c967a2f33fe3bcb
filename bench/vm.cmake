# The script machine's benchmark runs the same programs on Lua 5.4, embedded.
quorvel_link_module(bench_vm ENGINE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(bench_vm PRIVATE PkgConfig::LUA54)
