# Macro threads against Lua 5.4 coroutines, embedded.
quorvel_link_module(bench_macro_threads ENGINE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(bench_macro_threads PRIVATE PkgConfig::LUA54)
